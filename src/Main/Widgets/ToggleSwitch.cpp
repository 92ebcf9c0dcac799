/*
 * Paints the switch by hand in place of the check box style: a pill-shaped track and a knob at the
 * left when off and at the right when checked.
 */
#include "Main/Widgets/ToggleSwitch.h"

#include "App/Style/Theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QCheckBox(parent)
{
    setObjectName(QStringLiteral("toggleSwitch"));
    setFixedSize(trackWidth, trackHeight);
    setCursor(Qt::PointingHandCursor);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0.5, 0.5, trackWidth - 1, trackHeight - 1);
    painter.setPen(QPen(Theme::cardStroke().resolve(palette()), 1));
    painter.setBrush(isChecked() ? Theme::lime() : Theme::switchOffTrack().resolve(palette()));
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = trackHeight - 4;
    // With the 20-pixel track the knob is 16 across, at x 2 when off or 34−2−16 = 16 when on,
    // leaving 2 pixels all round.
    const qreal x = isChecked() ? trackWidth - 2 - knob : 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Theme::ink() : Theme::cardFill().light);
    painter.drawEllipse(QRectF(x, 2, knob, knob));
}
