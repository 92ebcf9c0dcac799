#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The marks of a chart's value axis and their labels. Automatic marks are round numbers, 1, 2 or
/// 5 times a power of ten apart, that cover the data; a series of whole numbers (counts) gets whole
/// marks. Pure functions; no NaN or infinity comes out of them whatever goes in.
namespace ChartScale {

struct Axis
{
    double lower = 0;
    double upper = 1;
    /// Grid marks from `lower` to `upper`, both included, evenly spaced.
    QList<double> ticks;
};

/// An axis over `values` whose marks are the finest round step that leaves at most `targetTicks`
/// steps from the lowest mark to the highest. `includeZero` makes the range start at (or end at)
/// zero. Empty input, non-finite values and a flat series still give a usable axis.
Axis axis(const QList<double> &values, bool includeZero = true, int targetTicks = 5);

/// Automatic marks inside a range the chart holds whatever its values (a score's 0 to 100): the
/// range stays as given, and the marks are the multiples of the finest round step that leaves at
/// most `targetTicks` steps.
Axis within(double lower, double upper, int targetTicks = 5);

/// What each of `axis`'s marks reads, in order: its value exactly, in its shortest form ("0.25",
/// "0.5", "3"), without digit grouping; from a thousand on in thousands ("1.5k"), and from a
/// million on in millions ("2M"), where every such mark reads with at most one decimal there.
QStringList labels(const Axis &axis);

/// Where `value` falls on `[lower, upper]` as 0..1 (clamped); a flat range gives 0.5.
double fraction(double value, double lower, double upper);

} // namespace ChartScale
