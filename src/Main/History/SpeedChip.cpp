/*
 * A capsule label with the chip fill and a hand cursor that turns a left-button release inside
 * itself into clicked().
 */
#include "Main/History/SpeedChip.h"

#include "App/Style/Typography.h"

#include <QMouseEvent>

SpeedChip::SpeedChip(QWidget *parent)
    : CapsuleLabel(parent)
{
    setObjectName(QStringLiteral("speedChip"));
    setFont(Typography::font(TextStyle::caption, QFont::DemiBold));
    setFill(Theme::chipFill());
    setContentsMargins(7, 3, 7, 3);
    setCursor(Qt::PointingHandCursor);
}

void SpeedChip::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the chip, after dragging off it, emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
