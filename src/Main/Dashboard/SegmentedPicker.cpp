/*
 * Paints a row of text segments on one rounded track with the chosen one raised as a card, and
 * changes the choice on mouse press or the Left and Right arrows. Both inputs go through
 * setCurrentIndex, which ignores out-of-range and unchanged indexes, updates the accessible name,
 * repaints and emits currentIndexChanged. segmentRect serves both painting and hit testing, so
 * what is drawn and what is clicked agree.
 */
#include "Main/Dashboard/SegmentedPicker.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int trackInset = 2;
constexpr int pickerHeight = 24;
} // namespace

SegmentedPicker::SegmentedPicker(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
{
    setObjectName(QStringLiteral("segmentedPicker"));
    setFont(Typography::font(TextStyle::callout, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(pickerHeight);
    setAccessibleName(m_labels.value(m_current));
}

void SegmentedPicker::setCurrentIndex(int index)
{
    // Lets the arrow keys stop at either end without emitting, and choosing the current segment
    // again emits nothing.
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    m_current = index;
    setAccessibleName(m_labels.value(m_current));
    update();
    Q_EMIT currentIndexChanged(index);
}

QSize SegmentedPicker::sizeHint() const
{
    return {280, pickerHeight};
}

QRect SegmentedPicker::segmentRect(int index) const
{
    if (m_labels.isEmpty())
        return {};
    // Both edges come from one formula, so neighbours meet without gaps: at width 280 with three
    // labels each segment is 92 wide, and index 1 spans 94 to 186.
    const double segment = double(width() - 2 * trackInset) / double(m_labels.size());
    const int left = trackInset + int(segment * index);
    const int right = trackInset + int(segment * (index + 1));
    return QRect(left, trackInset, right - left, height() - 2 * trackInset);
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(track, Theme::chipFill().resolve(palette()));
    const QColor text = Typography::primaryText().resolve(palette());
    const QColor quiet = Typography::secondaryText().resolve(palette());
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRect area = segmentRect(i);
        if (i == m_current) {
            QPainterPath chosen;
            chosen.addRoundedRect(QRectF(area), 5.5, 5.5);
            painter.fillPath(chosen, Theme::cardFill().resolve(palette()));
            painter.setPen(QPen(Theme::cardStroke().resolve(palette()), 1));
            painter.drawPath(chosen);
        }
        painter.setPen(i == m_current ? text : quiet);
        painter.drawText(area, Qt::AlignCenter, m_labels[i]);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent *event)
{
    // A press in the 2 px inset around the track falls in no segment and does nothing.
    for (int i = 0; i < m_labels.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        setCurrentIndex(m_current - 1);
    else if (event->key() == Qt::Key_Right)
        setCurrentIndex(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}
