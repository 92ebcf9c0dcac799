#pragma once

#include "Main/Window/Page.h"

/// The personal dictionary: terms the recogniser and the cleanup should know.
class DictionaryV2View : public Page
{
    Q_OBJECT
public:
    explicit DictionaryV2View(PageContext &context, QWidget *parent = nullptr);

    void reload() override;
};
