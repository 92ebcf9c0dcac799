#pragma once

#include "Main/Charts/ChartScale.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class Calendar;

/// Where a chart of values over time puts its points and its time labels. The x axis is a row of
/// calendar buckets (hours, days, weeks or months) from the first point's bucket to the last
/// one's, each an equal slot; a point stands at the centre of its bucket's slot and every label
/// stands under the bucket it names, so a label can never fall between buckets. Pure functions:
/// no coordinate that comes out is NaN or infinite, whatever goes in.
namespace TimeSeriesGeometry {

enum class Unit { hour, day, week, month };

struct Point
{
    QDateTime date;
    double value = 0;
};

struct Placed
{
    /// The point's position in its series.
    int index = 0;
    /// The bucket it falls in.
    int bucket = 0;
    QPointF at;
};

struct Label
{
    int bucket = 0;
    double x = 0;
    QString text;

    bool operator==(const Label &) const = default;
};

struct Layout
{
    /// The start of every bucket from the first point's to the last one's, gaps included.
    QList<QDateTime> buckets;
    /// The value axis: fixed, or the automatic marks over the values.
    ChartScale::Axis axis;
    /// One list per series; points without a valid date or a finite value are left out.
    QList<QList<Placed>> series;
    /// The labelled buckets, left to right.
    QList<Label> labels;
};

/// The start of the bucket of `unit` that holds `date`. Weeks are the days from `date`'s own
/// day: a week bucket is only ever asked for at the start the caller grouped by.
QDateTime bucketStart(const QDateTime &date, Unit unit, const Calendar &calendar);
/// Every bucket start from the one holding `first` to the one holding `last`, at most `most`.
QList<QDateTime> buckets(const QDateTime &first, const QDateTime &last, Unit unit, const Calendar &calendar,
                         int most = 5000);
/// What an axis label reads for a bucket: "3 AM", "Mar 18", "Mar" (with the year, "Mar 2025",
/// when the chart spans more than one calendar year).
QString axisText(const QDateTime &bucket, Unit unit, bool withYear);
/// What a tooltip reads for a bucket: "Mar 18, 3 AM", "Mar 18, 2026", "Week of Mar 16, 2026",
/// "March 2026".
QString whenText(const QDateTime &bucket, Unit unit);
/// Whether the buckets cross from one calendar year into another.
bool spansYears(const QList<QDateTime> &buckets, const Calendar &calendar);
/// Which of `buckets` carry a label when at most `most` fit: every bucket when they fit, else
/// every n-th for the smallest round n of the unit (hours 2, 3, 4, 6, 12; days 2, 3, 7, 14; months 2,
/// 3, 4, 6, 12) that fits, on whole hours and months of that step where the unit has them.
QList<int> labelledBuckets(const QList<QDateTime> &buckets, Unit unit, const Calendar &calendar, int most);
/// The centre of bucket `index` of `count` across `plot`.
double bucketX(int index, int count, const QRectF &plot);

/// The whole layout of `series` in `plot`. `mostLabels` is how many time labels fit across the
/// plot; `fixedAxis` holds the value axis whatever the values (the score's 0 to 100).
Layout layout(const QList<QList<Point>> &series, Unit unit, const Calendar &calendar, const QRectF &plot,
              int mostLabels, const std::optional<ChartScale::Axis> &fixedAxis = std::nullopt, int targetTicks = 4);

} // namespace TimeSeriesGeometry
