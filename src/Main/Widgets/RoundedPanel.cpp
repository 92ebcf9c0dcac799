/*
 * Holds a panel's look and paints it. Each setter changes one part of the look and schedules a
 * repaint. `paint` builds one rounded path, fills it and then strokes the border along it,
 * resolving both colours against the given palette at paint time. `paintEvent` applies it to the
 * whole widget.
 */
#include "Main/Widgets/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(QWidget *parent)
    : QFrame(parent)
{
}

RoundedPanel::RoundedPanel(const DynamicColor &fill, qreal radius, QWidget *parent)
    : QFrame(parent)
{
    m_look.fill = fill;
    m_look.radius = radius;
}

void RoundedPanel::setFill(const DynamicColor &fill, qreal opacity)
{
    m_look.fill = fill;
    m_look.fillOpacity = opacity;
    update();
}

void RoundedPanel::setBorder(const DynamicColor &color, qreal width, qreal opacity)
{
    m_look.border = color;
    m_look.borderWidth = width;
    m_look.borderOpacity = opacity;
    update();
}

void RoundedPanel::clearBorder()
{
    // With no border the inset drops to 0, so the fill reaches the widget's edge again.
    m_look.border.reset();
    update();
}

void RoundedPanel::setRadius(qreal radius)
{
    m_look.radius = radius;
    update();
}

void RoundedPanel::paint(QPainter &painter, const QRect &area, const Look &look, const QPalette &palette)
{
    // Saving and restoring leaves the caller's pen, brush and hints untouched for the content it
    // draws afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the panel's edge.
    const qreal inset = look.border ? look.borderWidth / 2 : 0;
    QPainterPath shape;
    // With a border 2 wide the path is inset by 1, so the pen centred on it covers the outermost 2
    // pixels and no more.
    shape.addRoundedRect(QRectF(area).adjusted(inset, inset, -inset, -inset), look.radius, look.radius);
    if (look.fill) {
        QColor fill = look.fill->resolve(palette);
        // Opacity scales the colour's own alpha: a colour at 0.5 with an opacity of 0.4 paints at
        // 0.2.
        fill.setAlphaF(float(fill.alphaF() * look.fillOpacity));
        painter.fillPath(shape, fill);
    }
    if (look.border) {
        QColor edge = look.border->resolve(palette);
        edge.setAlphaF(float(edge.alphaF() * look.borderOpacity));
        painter.setPen(QPen(edge, look.borderWidth));
        // No brush, so drawing the path strokes the border without filling the shape a second
        // time.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.restore();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_look, palette());
}
