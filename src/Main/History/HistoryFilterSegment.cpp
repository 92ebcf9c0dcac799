/*
 * Paints one filter segment as a checkable button with its label centred. When checked, the label
 * sits on a stroked, card-filled rounded panel in heavier primary text; otherwise it uses
 * secondary text.
 */
#include "Main/History/HistoryFilterSegment.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QPainter>

HistoryFilterSegment::HistoryFilterSegment(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HistoryFilterSegment::sizeHint() const
{
    // Sized from the label in the medium weight, even though the checked label is drawn demi-bold,
    // plus 16 px of width and 10 px of height.
    const QFontMetrics fm(Typography::font(TextStyle::callout, QFont::Medium));
    return {fm.horizontalAdvance(text()) + 16, fm.height() + 10};
}

void HistoryFilterSegment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
        painter.setPen(QPen(Theme::cardStroke().resolve(palette()), 1));
        painter.setBrush(Theme::cardFill().resolve(palette()));
        // Inset by half a pixel so the 1 px stroke falls on whole pixels inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, 6, 6);
    }
    painter.setFont(Typography::font(TextStyle::callout, isChecked() ? QFont::DemiBold : QFont::Medium));
    painter.setPen((isChecked() ? Typography::primaryText() : Typography::secondaryText()).resolve(palette()));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
