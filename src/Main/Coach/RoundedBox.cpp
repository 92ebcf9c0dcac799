/*
 * Paints a rounded rectangle with an optional fill and an optional border. Each setter stores its
 * value and schedules a repaint; paintEvent resolves the colours against the current palette every
 * time, so they follow light and dark changes.
 */
#include "Main/Coach/RoundedBox.h"

#include <QPainter>
#include <QPainterPath>

RoundedBox::RoundedBox(QWidget *parent)
    : QFrame(parent)
{
}

void RoundedBox::setFill(const DynamicColor &fill, qreal opacity)
{
    m_fill = fill;
    m_fillOpacity = opacity;
    update();
}

void RoundedBox::setBorder(const DynamicColor &color, qreal width, qreal opacity)
{
    m_border = color;
    m_borderWidth = width;
    m_borderOpacity = opacity;
    update();
}

void RoundedBox::clearBorder()
{
    m_border.reset();
    update();
}

void RoundedBox::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the shape is pulled in by half the border width to keep
    // the stroke inside the widget: a width of 2 insets it by 1 on each side. With no border it
    // fills to the edge.
    const qreal inset = m_border ? m_borderWidth / 2 : 0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    if (m_fill) {
        QColor fill = m_fill->resolve(palette());
        // Opacity scales the colour's own alpha: a resolved alpha of 0.8 at opacity 0.5 paints at
        // 0.4.
        fill.setAlphaF(float(fill.alphaF() * m_fillOpacity));
        painter.fillPath(shape, fill);
    }
    if (m_border) {
        QColor edge = m_border->resolve(palette());
        edge.setAlphaF(float(edge.alphaF() * m_borderOpacity));
        painter.setPen(QPen(edge, m_borderWidth));
        painter.drawPath(shape);
    }
}
