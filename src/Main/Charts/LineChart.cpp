/*
 * Draws a line chart's marks inside the plot rectangle that AxisChart hands to paintMarks.
 * setPoints stores the series and, unless setFixedAxis has run, derives the value axis from the
 * values. paintMarks maps the points through ChartGeometry::linePoints against that axis and the
 * span of xs. It then paints, in order, an optional fading area, the line and the dots, so the
 * dots sit on top.
 */
#include "Main/Charts/LineChart.h"

#include "Main/Charts/ChartGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

LineChart::LineChart(const Look &look, QWidget *parent)
    : AxisChart(parent)
    , m_look(look)
{
    setObjectName(QStringLiteral("lineChart"));
    // Gives the chart an axis derived from no values, so one exists before any points arrive.
    setAxis(ChartScale::axis({}));
}

void LineChart::setPoints(const QList<double> &xs, const QList<double> &ys)
{
    m_xs = xs;
    m_ys = ys;
    if (!m_fixedAxis)
        setAxis(ChartScale::axis(ys));
    update();
}

void LineChart::setFixedAxis(const ChartScale::Axis &axis)
{
    // The flag makes every later setPoints call keep this axis rather than derive one from its
    // values.
    m_fixedAxis = true;
    setAxis(axis);
}

void LineChart::paintMarks(QPainter &painter, const QRectF &plot)
{
    if (m_xs.isEmpty())
        return;
    // The time range passed on is the smallest and largest x, not the first and last.
    const auto [low, high] = std::minmax_element(m_xs.cbegin(), m_xs.cend());
    const QList<QPointF> points = ChartGeometry::linePoints(m_xs, m_ys, *low, *high, axis(), plot);
    const QColor color = m_look.color.resolve(palette());
    if (points.size() >= 2) {
        QPainterPath line(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            line.lineTo(points[i]);
        if (m_look.areaOpacity > 0) {
            // The area copies the line, then drops to the plot's bottom edge under the last point
            // and returns under the first, so it fills from the curve down to the baseline.
            QPainterPath area = line;
            area.lineTo(points.last().x(), plot.bottom());
            area.lineTo(points.first().x(), plot.bottom());
            area.closeSubpath();
            // The vertical gradient runs from areaOpacity at the plot's top to fully transparent
            // at its bottom.
            QLinearGradient fade(0, plot.top(), 0, plot.bottom());
            QColor top = color;
            top.setAlphaF(float(m_look.areaOpacity));
            QColor clear = color;
            clear.setAlphaF(0);
            fade.setColorAt(0, top);
            fade.setColorAt(1, clear);
            painter.fillPath(area, fade);
        }
        if (m_look.line) {
            painter.setPen(QPen(color, m_look.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(line);
        }
    }
    // Dots are drawn even for a single point, which draws no line.
    if (m_look.dotSize > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const QPointF &point : points)
            painter.drawEllipse(point, m_look.dotSize / 2, m_look.dotSize / 2);
    }
}
