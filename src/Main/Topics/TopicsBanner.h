#pragma once

#include <QWidget>

/// The closing line of the topics page: what the page is for, on a card-like strip. Shows no data.
class TopicsBanner : public QWidget
{
    Q_OBJECT
public:
    explicit TopicsBanner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
