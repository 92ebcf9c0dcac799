#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

/// Where the points of a line over time go in a plot area, with a fixed value range. Pure; every
/// coordinate lies inside the plot area, whatever the inputs (NaN and infinity included).
namespace TimeSeriesGeometry {

/// `times` (any increasing numbers, such as milliseconds) along x from the first to the last, and
/// `values` along y from `lower` at the bottom to `upper` at the top. A single time sits in the
/// middle. The lists pair up to the shorter one.
QList<QPointF> place(const QList<qint64> &times, const QList<double> &values, const QRectF &plot, double lower,
                     double upper);

/// Up to `most` indexes of `count` items to label along the axis, evenly spread, first and last
/// included.
QList<qsizetype> labelled(qsizetype count, int most);

} // namespace TimeSeriesGeometry
