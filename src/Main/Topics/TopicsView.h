#pragma once

#include "Main/Window/Page.h"

/// What the user talks about: topics by words spoken, their trends and related words.
class TopicsView : public Page
{
    Q_OBJECT
public:
    explicit TopicsView(PageContext &context, QWidget *parent = nullptr);

    void reload() override;
};
