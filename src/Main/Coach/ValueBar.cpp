/*
 * Paints a fixed 5-pixel capsule: a full-width track in the theme's chip fill, then the value's
 * colour from the left, its width from CoachTexts::barWidth capped at the widget's width.
 */
#include "Main/Coach/ValueBar.h"

#include "Main/Coach/CoachTexts.h"

#include <QPainter>

ValueBar::ValueBar(int value, const DynamicColor &color, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_color(color)
{
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ValueBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height as radius gives both ends full semicircles.
    const qreal r = height() / 2.0;
    painter.setBrush(Theme::chipFill().resolve(palette()));
    painter.drawRoundedRect(QRectF(rect()), r, r);
    painter.setBrush(m_color.resolve(palette()));
    painter.drawRoundedRect(QRectF(0, 0, std::min(CoachTexts::barWidth(m_value, width()), width()), height()), r, r);
}
