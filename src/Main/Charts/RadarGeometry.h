#pragma once

#include <QList>
#include <QPointF>

#include <QSizeF>
#include <QString>

/// Where a radar chart's parts go in a canvas: spokes clockwise from the top, four rings, the value
/// shape and the labels. Pure; every coordinate is finite whatever the values (a value that is not
/// a finite number is drawn as the smallest one).
namespace RadarGeometry {

struct Point
{
    QString label;
    /// Fraction of the spoke's length, meant to lie in 0..1; values above 1 reach past the outer ring.
    double value = 0;
};

struct Layout
{
    QPointF centre;
    double radius = 0;
    /// Four closed rings, innermost first.
    QList<QList<QPointF>> rings;
    /// Outer end of each spoke.
    QList<QPointF> spokeEnds;
    QList<QPointF> shape;
    /// Centre of each label.
    QList<QPointF> labelCentres;
};

/// Values below this fraction are drawn at it, so no vertex falls into the centre.
constexpr double floor = 0.04;
/// Labels sit this far outside the outer ring; the radius leaves this much room around it.
constexpr double labelOffset = 14;
constexpr double margin = 22;
/// Above this fraction a shape would leave any canvas; drawing stops growing there.
constexpr double ceiling = 4.0;

/// Empty (no rings, nothing to draw) for fewer than three points or an empty canvas.
Layout layout(const QList<Point> &points, const QSizeF &canvas);

} // namespace RadarGeometry
