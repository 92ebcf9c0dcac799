#pragma once

#include "Main/Charts/ChartScale.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>

/// Where a line of daily values is drawn: days along the bottom, values up the side. Pure
/// functions; no NaN or infinity comes out of them.
namespace DayLineGeometry {

struct DayValue
{
    QDateTime day;
    double value = 0;
};

struct Layout
{
    /// The value axis (automatic marks, from zero).
    ChartScale::Axis values;
    /// The time span drawn: half a day beyond the first and the last day, so end points are not
    /// cut; a single day spans one day either side.
    qint64 fromMs = 0;
    qint64 toMs = 1;
    /// The points in `plot`, in the order given.
    QList<QPointF> points;
    /// The days labelled under the plot, evenly picked among the given days, at most `maxDayMarks`.
    QList<int> markedDays;
};

Layout layout(const QList<DayValue> &values, const QRectF &plot, int maxDayMarks = 4);
/// The horizontal position of `day` in `plot` for a layout's span.
double xOf(const QDateTime &day, const Layout &layout, const QRectF &plot);

} // namespace DayLineGeometry
