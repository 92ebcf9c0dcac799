/*
 * Draws a capsule from the left whose width comes from DashboardFigures::barWidth, given the
 * current width, the stored value and whole, and the minimum. A full-width track is drawn beneath
 * only after setTrack has given one. setTrack and setProportion both store their input and
 * schedule a repaint. Until setProportion runs, value and whole are 0, which yields the minimum
 * width.
 */
#include "Main/Dashboard/CapsuleBar.h"

#include "Main/Dashboard/DashboardFigures.h"

#include <QPainter>

CapsuleBar::CapsuleBar(const DynamicColor &fill, double minimumWidth, int height, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_minimum(minimumWidth)
{
    setObjectName(QStringLiteral("capsuleBar"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CapsuleBar::setTrack(const DynamicColor &track)
{
    m_track = track;
    update();
}

void CapsuleBar::setProportion(double value, double whole)
{
    m_value = value;
    m_whole = whole;
    update();
}

// Worked out again on every call, so it follows resizes without any stored width.
double CapsuleBar::barWidth() const
{
    return DashboardFigures::barWidth(width(), m_value, m_whole, m_minimum);
}

void CapsuleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = height() / 2.0;
    if (m_track) {
        painter.setBrush(m_track->resolve(palette()));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    painter.setBrush(m_fill.resolve(palette()));
    painter.drawRoundedRect(QRectF(0, 0, barWidth(), height()), radius, radius);
}
