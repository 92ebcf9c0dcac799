#pragma once

#include "Main/Window/Page.h"

/// The speaking coach: the score of a period, where the user stands and what to practise.
class CoachView : public Page
{
    Q_OBJECT
public:
    explicit CoachView(PageContext &context, QWidget *parent = nullptr);

    void reload() override;
};
