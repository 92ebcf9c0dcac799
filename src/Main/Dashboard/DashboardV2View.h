#pragma once

#include "Main/Window/Page.h"

/// The dashboard: the period's figures, score, activity and habits.
class DashboardV2View : public Page
{
    Q_OBJECT
public:
    explicit DashboardV2View(PageContext &context, QWidget *parent = nullptr);

    void reload() override;
};
