/*
 * Paints a radar chart from a layout that RadarGeometry recomputes for the widget's size on every
 * paint. setPoints stores the points, writes an accessible description of each label with its
 * value as a rounded percentage, and repaints. paintEvent draws the grid rings and spokes first.
 * Over them goes the value shape, filled in translucent lime with a lime outline and dots. The
 * labels come last, around the outside.
 */
#include "Main/Charts/RadarChart.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QPainter>

#include <QPolygonF>
#include <algorithm>

RadarChart::RadarChart(QWidget *parent)
    : QWidget(parent)
{
}

void RadarChart::setPoints(const QList<RadarGeometry::Point> &points)
{
    m_points = points;
    QStringList labels;
    for (const RadarGeometry::Point &p : points)
        labels.append(p.label + QStringLiteral(" ") + QString::number(qRound(p.value * 100)));
    setAccessibleDescription(labels.join(QStringLiteral(", ")));
    update();
}

void RadarChart::paintEvent(QPaintEvent *)
{
    const RadarGeometry::Layout layout = RadarGeometry::layout(m_points, QSizeF(size()));
    // Empty rings mean fewer than three points or an empty canvas; then nothing is painted, not
    // even the grid.
    if (layout.rings.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grid = Theme::gridLine().resolve(palette());
    painter.setPen(QPen(grid, 1));
    painter.setBrush(Qt::NoBrush);
    for (const QList<QPointF> &ring : layout.rings)
        painter.drawPolygon(QPolygonF(ring));
    for (const QPointF &end : layout.spokeEnds)
        painter.drawLine(layout.centre, end);

    // The lime here is taken straight from Theme, not resolved against the palette as the grid
    // colour is.
    QColor fill = Theme::lime();
    fill.setAlphaF(0.22f);
    painter.setBrush(fill);
    painter.setPen(QPen(Theme::lime(), 2));
    painter.drawPolygon(QPolygonF(layout.shape));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::lime());
    for (const QPointF &vertex : layout.shape)
        painter.drawEllipse(vertex, 3, 3);

    painter.setFont(Typography::font(8));
    painter.setPen(Typography::secondaryText().resolve(palette()));
    const QFontMetrics metrics(painter.font());
    // Stops at the shorter of the points and the label centres.
    for (qsizetype i = 0; i < m_points.size() && i < layout.labelCentres.size(); ++i) {
        const QString &label = m_points[i].label;
        const QPointF c = layout.labelCentres[i];
        const double w = metrics.horizontalAdvance(label) + 4;
        // A long label beside a side spoke would run off the chart: it moves inward instead.
        const double x = std::clamp(c.x() - w / 2.0, 0.0, std::max(0.0, width() - w));
        painter.drawText(QRectF(x, c.y() - metrics.height() / 2.0, w, metrics.height()), Qt::AlignCenter, label);
    }
}
