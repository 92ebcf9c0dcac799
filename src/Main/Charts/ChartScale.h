#pragma once

#include <QList>

/// The automatic marks of a chart's value axis: round numbers (1, 2, 2.5 or 5 times a power of ten)
/// that cover the data, as a chart library would choose them. Pure functions; no NaN or infinity
/// comes out of them whatever goes in.
namespace ChartScale {

struct Axis
{
    double lower = 0;
    double upper = 1;
    /// Grid marks from `lower` to `upper`, both included, evenly spaced.
    QList<double> ticks;
};

/// An axis over `values` with about `targetTicks` marks. `includeZero` makes the range start at (or
/// end at) zero. Empty input, non-finite values and a flat series still give a usable axis.
Axis axis(const QList<double> &values, bool includeZero = true, int targetTicks = 5);

/// The round step for splitting `span` into about `targetTicks` parts.
double niceStep(double span, int targetTicks);

/// Where `value` falls on `[lower, upper]` as 0..1 (clamped); a flat range gives 0.5.
double fraction(double value, double lower, double upper);

} // namespace ChartScale
