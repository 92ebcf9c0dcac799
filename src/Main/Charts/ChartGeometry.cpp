/*
 * Turns values into plot coordinates for the painted charts. yFor maps a value onto the plot's
 * height through ChartScale::fraction, and bars and linePoints build on it. slotCentre splits the
 * width into equal slots, and labelIndices thins slot indices for labels.
 */
#include "Main/Charts/ChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace ChartGeometry {

double yFor(double value, const ChartScale::Axis &axis, const QRectF &plot)
{
    // The value is measured up from the bottom because screen y grows downward. fraction's clamp
    // pins out-of-range values to an edge, and a flat axis puts them at mid-height.
    return plot.bottom() - ChartScale::fraction(value, axis.lower, axis.upper) * plot.height();
}

double slotCentre(int index, int count, const QRectF &plot)
{
    if (count <= 0)
        return plot.center().x();
    const double slot = plot.width() / double(count);
    return plot.left() + slot * (double(index) + 0.5);
}

QList<QRectF> bars(const QList<double> &values, const QRectF &plot, double widthRatio, const ChartScale::Axis &axis)
{
    QList<QRectF> rects;
    if (values.isEmpty() || plot.width() <= 0 || plot.height() <= 0)
        return rects;
    rects.reserve(values.size());
    const double slot = plot.width() / double(values.size());
    const double width = slot * std::clamp(widthRatio, 0.0, 1.0);
    // The base is zero clamped into the axis: a 10 to 50 axis grows bars from 10, and a -20 to -5
    // axis hangs them down from -5.
    const double base = yFor(std::clamp(0.0, axis.lower, axis.upper), axis, plot);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double centre = slotCentre(int(i), int(values.size()), plot);
        const double top = std::isfinite(values[i]) ? yFor(values[i], axis, plot) : base;
        rects.append(
            QRectF(QPointF(centre - width / 2, std::min(top, base)), QPointF(centre + width / 2, std::max(top, base))));
    }
    return rects;
}

QList<QPointF> linePoints(const QList<double> &xs, const QList<double> &ys, double xLower, double xUpper,
                          const ChartScale::Axis &axis, const QRectF &plot)
{
    QList<QPointF> points;
    const qsizetype count = std::min(xs.size(), ys.size());
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double x = plot.left() + ChartScale::fraction(xs[i], xLower, xUpper) * plot.width();
        // Non-finite y values drop to the axis's lower end, so the line still has a point for
        // every pair.
        points.append({x, yFor(std::isfinite(ys[i]) ? ys[i] : axis.lower, axis, plot)});
    }
    return points;
}

QList<int> labelIndices(int count, int wanted)
{
    QList<int> indices;
    if (count <= 0 || wanted <= 0)
        return indices;
    if (count <= wanted) {
        for (int i = 0; i < count; ++i)
            indices.append(i);
        return indices;
    }
    // The ceiling keeps the count at most `wanted`: 10 slots with 4 wanted gives step 3 and
    // indices 0, 3, 6, 9.
    const int step = int(std::ceil(double(count) / double(wanted)));
    for (int i = 0; i < count; i += step)
        indices.append(i);
    return indices;
}

ChartScale::Axis percentAxis()
{
    return ChartScale::within(0, 100);
}

} // namespace ChartGeometry
