/*
 * Paints the day line widget directly. setValues stores the values, writes each date and value
 * into the accessible description, and schedules a repaint. paintEvent takes the axis, points and
 * marked days from DayLineGeometry::layout inside plotArea. It then draws grid lines with value
 * labels, day labels, the line and the dots, in that order, so the dots lie on top.
 */
#include "Main/Charts/DayLineChart.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int valueLabelWidth = 28;
constexpr int dayLabelHeight = 16;
constexpr qreal dotDiameter = 6.7; // a mark of about 45 square points
constexpr qreal lineWidth = 2;

QString valueText(double v)
{
    // Whole ticks print without decimals and others with one: 3 reads "3" and 2.5 reads "2.5".
    return std::fabs(v - std::round(v)) < 1e-9 ? QString::number(qint64(std::round(v))) : QString::number(v, 'f', 1);
}
} // namespace

DayLineChart::DayLineChart(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DayLineChart::setValues(const QList<DayLineGeometry::DayValue> &values)
{
    m_values = values;
    QStringList described;
    const QLocale locale = QLocale::system();
    for (const DayLineGeometry::DayValue &v : values)
        described << locale.toString(v.day.date(), QStringLiteral("MMM d")) + QStringLiteral(": ")
                         + QString::number(v.value, 'f', 1);
    setAccessibleDescription(described.join(QStringLiteral("; ")));
    update();
}

QRectF DayLineChart::plotArea() const
{
    // The top and right are inset by half a dot plus one, so dots at the ends stay inside the
    // widget. The bottom ends the same distance above the day-label strip. Height is held at 1 or
    // more on a tiny widget.
    return QRectF(valueLabelWidth, dotDiameter / 2 + 1, std::max(1, width() - valueLabelWidth) - dotDiameter / 2 - 1,
                  std::max(1.0, height() - dayLabelHeight - dotDiameter - 2));
}

void DayLineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotArea();
    const DayLineGeometry::Layout layout = DayLineGeometry::layout(m_values, plot);
    const QFont labelFont = Typography::font(TextStyle::caption2);
    const QColor labelColor = Typography::secondaryText().resolve(palette());
    painter.setFont(labelFont);

    // Grid lines and value labels.
    for (double tick : layout.values.ticks) {
        // This is the same mapping DayLineGeometry::layout uses for the points, so each grid line
        // sits exactly at its value.
        const double y =
            plot.bottom() - ChartScale::fraction(tick, layout.values.lower, layout.values.upper) * plot.height();
        painter.setPen(QPen(Theme::gridLine().resolve(palette()), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(labelColor);
        painter.drawText(QRectF(0, y - 8, valueLabelWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter, valueText(tick));
    }

    // Day labels.
    const QLocale locale = QLocale::system();
    painter.setPen(labelColor);
    for (int i : layout.markedDays) {
        const double x = layout.points[i].x();
        const QString text = locale.toString(m_values[i].day.date(), QStringLiteral("MMM d"));
        // Each label is a 60-wide box centred under its point's x and placed in the bottom strip.
        painter.drawText(QRectF(x - 30, height() - dayLabelHeight, 60, dayLabelHeight), Qt::AlignCenter, text);
    }

    const QColor lime = Theme::chartLime().resolve(palette());
    // A line needs at least two points; a single value shows only its dot.
    if (layout.points.size() >= 2) {
        QPainterPath line(layout.points.first());
        for (qsizetype i = 1; i < layout.points.size(); ++i)
            line.lineTo(layout.points[i]);
        painter.setPen(QPen(lime, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
    }
    // The dots are drawn after the line and without an outline, so they cover the line's joints.
    painter.setPen(Qt::NoPen);
    painter.setBrush(lime);
    for (const QPointF &p : layout.points)
        painter.drawEllipse(p, dotDiameter / 2, dotDiameter / 2);
}
