/*
 * A QLabel that paints a capsule behind its text. paintEvent fills the capsule, then lets QLabel
 * draw the text over it.
 */
#include "Main/Widgets/CapsuleLabel.h"

#include <QPainter>
#include <QPainterPath>

CapsuleLabel::CapsuleLabel(QWidget *parent)
    : QLabel(parent)
    , m_fill(Theme::chipFill())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleLabel::setFill(const DynamicColor &fill, qreal opacity)
{
    m_fill = fill;
    m_opacity = opacity;
    update();
}

void CapsuleLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF box(rect());
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        QColor fill = m_fill.resolve(palette());
        // Opacity multiplies the resolved colour's own alpha: alpha 0.5 at opacity 0.22 draws at
        // 0.11.
        fill.setAlphaF(fill.alphaF() * m_opacity);
        painter.fillPath(capsule, fill);
    }
    QLabel::paintEvent(event);
}
