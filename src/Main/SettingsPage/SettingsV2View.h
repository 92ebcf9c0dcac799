#pragma once

#include "Main/Window/Page.h"

/// The settings page: every setting of the product, the data actions and the editors.
class SettingsV2View : public Page
{
    Q_OBJECT
public:
    explicit SettingsV2View(PageContext &context, QWidget *parent = nullptr);

    void reload() override;
};
