/*
 * Paints one bar per value inside the AxisChart frame. setBars stores the values and tooltips and
 * rebuilds the value axis from the values. paintMarks fills the rectangles ChartGeometry::bars
 * gives for that axis. Tooltip events go through ChartToolTip to toolTipAt.
 */
#include "Main/Charts/BarChart.h"

#include "Main/Charts/ChartGeometry.h"
#include "Main/Charts/ChartToolTip.h"

#include <QPainter>
#include <QPainterPath>

BarChart::BarChart(double widthRatio, double radius, const DynamicColor &fill, QWidget *parent)
    : AxisChart(parent)
    , m_widthRatio(widthRatio)
    , m_radius(radius)
    , m_fill(fill)
{
    setObjectName(QStringLiteral("barChart"));
    // With no values, ChartScale::axis pads the flat zero range into a 0 to 1 axis, so the frame
    // has marks before any bars arrive.
    setAxis(ChartScale::axis({}));
}

void BarChart::setBars(const QList<double> &values, const QStringList &tooltips)
{
    m_values = values;
    m_tooltips = tooltips;
    setAxis(ChartScale::axis(values));
}

QString BarChart::toolTipAt(const QPoint &position) const
{
    const QRectF plot = plotArea();
    if (m_values.isEmpty() || !plot.contains(position))
        return {};
    // These are the same equal slots ChartGeometry::bars uses: with 4 bars in a 200-wide plot at
    // left 0, x = 120 gives index 2. value() returns an empty string past the tooltip list.
    const int index = int((position.x() - plot.left()) / plot.width() * double(m_values.size()));
    return m_tooltips.value(index);
}

bool BarChart::event(QEvent *event)
{
    if (ChartToolTip::handle(event, this, [this](const QPoint &position) { return toolTipAt(position); }))
        return true;
    return AxisChart::event(event);
}

void BarChart::paintMarks(QPainter &painter, const QRectF &plot)
{
    const QColor fill = m_fill.resolve(palette());
    for (const QRectF &bar : ChartGeometry::bars(m_values, plot, m_widthRatio, axis())) {
        if (bar.height() <= 0)
            continue;
        // Round only the top: a rounded rectangle over the bar, its lower corners squared off.
        const double radius = std::min({m_radius, bar.width() / 2, bar.height()});
        QPainterPath path;
        path.moveTo(bar.bottomLeft());
        path.lineTo(bar.left(), bar.top() + radius);
        path.quadTo(bar.topLeft(), QPointF(bar.left() + radius, bar.top()));
        path.lineTo(bar.right() - radius, bar.top());
        path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + radius));
        path.lineTo(bar.bottomRight());
        path.closeSubpath();
        painter.fillPath(path, fill);
    }
}
