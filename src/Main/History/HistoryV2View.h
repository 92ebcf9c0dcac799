#pragma once

#include "Main/Window/Page.h"

/// Every stored dictation: search, filters, detail, playback and export.
class HistoryV2View : public Page
{
    Q_OBJECT
public:
    explicit HistoryV2View(PageContext &context, QWidget *parent = nullptr);

    void reload() override;
};
