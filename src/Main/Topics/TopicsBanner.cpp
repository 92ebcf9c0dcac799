/*
 * Lays out a strip with a lightbulb symbol, a wrapping explanation and a short motto. It paints
 * the same panel background as the cards, so it matches them without being a Card.
 */
#include "Main/Topics/TopicsBanner.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

TopicsBanner::TopicsBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("topicsBanner"));
    // The height is fixed at the layout's hint, while the width follows the page.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(QStringLiteral("lightbulb.fill"), 15, Theme::accentText(), this));
    auto *text = new QLabel(
        QStringLiteral("Quillet groups your dictations into themes so you can see what occupies your attention most."),
        this);
    text->setFont(Typography::font(TextStyle::caption));
    text->setWordWrap(true);
    Typography::setTextColor(text, Typography::secondaryText());
    // A stretch of 1 lets the explanation take the spare width and wrap, while the motto keeps its
    // natural width at the right.
    row->addWidget(text, 1);
    auto *motto = new QLabel(QStringLiteral("Capture. Understand. Improve."), this);
    motto->setFont(Typography::font(TextStyle::caption2));
    Typography::setTextColor(motto, Typography::secondaryText());
    row->addWidget(motto);
}

void TopicsBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Card::paintPanel(painter, rect(), palette());
}
