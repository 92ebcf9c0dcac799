/*
 * Builds one figure tile: a large bold value above a secondary caption, in a frame that stretches
 * sideways at fixed height and paints its own card panel behind them. The label sets the caption
 * once and names both the tile and the value for accessibility; setValue changes only the value
 * text.
 */
#include "Main/Dictionary/DictionaryTile.h"

#include "App/Style/Typography.h"
#include "Main/Widgets/Card.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DictionaryTile::DictionaryTile(const QString &label, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("dictionaryTile"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(3);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("tileValue"));
    m_value->setAccessibleName(label);
    m_value->setFont(Typography::font(22, QFont::Bold));
    column->addWidget(m_value);
    auto *caption = new QLabel(label, this);
    caption->setFont(Typography::font(TextStyle::caption));
    Typography::setTextColor(caption, Typography::secondaryText());
    column->addWidget(caption);
}

void DictionaryTile::setValue(const QString &value)
{
    m_value->setText(value);
}

void DictionaryTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The panel fills the whole frame and is painted under the child labels.
    Card::paintPanel(painter, rect(), palette());
}
