/*
 * Draws one topic's share as a bar. The constructor fixes the height and lets the width stretch.
 * Each paint fills a rounded track in the theme's chip colour across the whole widget, then a
 * rounded fill in the topic's colour whose length the topic figures give for the current width.
 */
#include "Main/Topics/TopicShareBar.h"

#include "App/Style/Theme.h"
#include "Main/Topics/TopicFigures.h"

#include <QPainter>
#include <QPainterPath>

TopicShareBar::TopicShareBar(qint64 words, qint64 totalWords, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_words(words)
    , m_totalWords(totalWords)
    , m_color(color)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(16);
}

double TopicShareBar::fillLength() const
{
    // barLength never returns less than 8, so on a widget narrower than that the fill would run
    // past the track without the clamp.
    return std::min(double(width()), TopicFigures::barLength(m_words, m_totalWords, width()));
}

void TopicShareBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the height turns both ends of the track and of the fill into semicircles.
    const qreal radius = height / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(track, Theme::chipFill().resolve(palette()));
    QPainterPath fill;
    fill.addRoundedRect(QRectF(0, 0, fillLength(), height), radius, radius);
    painter.fillPath(fill, m_color);
}
