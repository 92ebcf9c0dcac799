#pragma once

#include "Main/Charts/ChartScale.h"

#include <QList>
#include <QPointF>
#include <QRectF>

/// Where the painted charts put their marks. Pure functions over plain numbers: the widgets only
/// stroke and fill what these return, and tests check the shapes without painting.
namespace ChartGeometry {

/// One bar per value, each in an equal slot of `plot` from left to right, `widthRatio` of the slot
/// wide and centred in it, rising from the axis's zero (or its lower end) to the value. Values
/// that are not numbers stand as empty bars.
QList<QRectF> bars(const QList<double> &values, const QRectF &plot, double widthRatio, const ChartScale::Axis &axis);

/// The centre of slot `index` of `count` equal slots across `plot`.
double slotCentre(int index, int count, const QRectF &plot);

/// Points of a line: `xs` spread over the plot's width from `xLower` to `xUpper`, `ys` over its
/// height from `axis.lower` (bottom) to `axis.upper` (top). A flat x range puts every point in the
/// middle. Pairs beyond the shorter list are ignored.
QList<QPointF> linePoints(const QList<double> &xs, const QList<double> &ys, double xLower, double xUpper,
                          const ChartScale::Axis &axis, const QRectF &plot);

/// The vertical position of `value` on `axis` in `plot`.
double yFor(double value, const ChartScale::Axis &axis, const QRectF &plot);

/// About `wanted` evenly spread indices of `count` slots for axis labels, the first always among
/// them; all of them when there are no more than `wanted`.
QList<int> labelIndices(int count, int wanted);

/// A fixed 0 to 100 axis (a score's), with round marks.
ChartScale::Axis percentAxis();

} // namespace ChartGeometry
