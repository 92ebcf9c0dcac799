/*
 * Turns dated values into positions on a chart whose time axis is a row of equal-width calendar
 * buckets. layout finds the earliest and latest valid points and builds the bucket row between
 * them. It drops each point into the bucket whose start is the last one at or before its time, and
 * maps its value to a height on an axis that is either fixed or derived from all the values.
 * labelledBuckets then picks which buckets get labels, and axisText writes them. The Calendar
 * supplies every bucket boundary.
 */
#include "Main/Charts/TimeSeriesGeometry.h"

#include "Data/Insights/Calendar.h"
#include "Data/Insights/InsightNumbers.h"

#include <algorithm>
#include <cmath>

namespace TimeSeriesGeometry {

namespace {

// Day, week and month steps snap back to the start of a day or month, so each bucket begins on a
// boundary; hour steps add one hour.
QDateTime nextBucket(const QDateTime &start, Unit unit, const Calendar &calendar)
{
    switch (unit) {
    case Unit::hour: return calendar.addHours(start, 1);
    case Unit::day: return calendar.startOfDay(calendar.addDays(start, 1));
    case Unit::week: return calendar.startOfDay(calendar.addDays(start, 7));
    case Unit::month: return calendar.startOfMonth(calendar.addMonths(start, 1));
    }
    return {};
}

/// The round steps between labels, smallest first.
QList<int> steps(Unit unit)
{
    switch (unit) {
    case Unit::hour: return {1, 2, 3, 4, 6, 12, 24};
    case Unit::day: return {1, 2, 3, 7, 14, 28};
    case Unit::week: return {1, 2, 4, 8, 13, 26, 52};
    case Unit::month: return {1, 2, 3, 4, 6, 12, 24, 60, 120};
    }
    return {1};
}

// Only a rectangle with finite coordinates and a positive size lets points and labels be placed.
bool finite(const QRectF &r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) && std::isfinite(r.height())
           && r.width() > 0 && r.height() > 0;
}

} // namespace

QDateTime bucketStart(const QDateTime &date, Unit unit, const Calendar &calendar)
{
    switch (unit) {
    case Unit::hour: return calendar.startOfHour(date);
    case Unit::day:
    // A week bucket starts on the first point's own day, not on a fixed weekday.
    case Unit::week: return calendar.startOfDay(date);
    case Unit::month: return calendar.startOfMonth(date);
    }
    return {};
}

QList<QDateTime> buckets(const QDateTime &first, const QDateTime &last, Unit unit, const Calendar &calendar, int most)
{
    QList<QDateTime> out;
    QDateTime at = bucketStart(first, unit, calendar);
    // If last is invalid, the row ends with first's own bucket.
    const QDateTime end = last.isValid() ? last : first;
    // The row stops after `most` buckets even if last lies further on.
    while (at.isValid() && at <= end && out.size() < most) {
        out.append(at);
        const QDateTime next = nextBucket(at, unit, calendar);
        // A calendar that cannot go on (the end of its range) ends the row rather than loop.
        if (!next.isValid() || next <= at)
            break;
        at = next;
    }
    return out;
}

QString axisText(const QDateTime &bucket, Unit unit, bool withYear)
{
    const QLocale locale = InsightNumbers::userLocale();
    switch (unit) {
    case Unit::hour: return locale.toString(bucket, QStringLiteral("h AP"));
    case Unit::day:
    case Unit::week: return locale.toString(bucket, QStringLiteral("MMM d"));
    case Unit::month: return locale.toString(bucket, withYear ? QStringLiteral("MMM yyyy") : QStringLiteral("MMM"));
    }
    return {};
}

QString whenText(const QDateTime &bucket, Unit unit)
{
    const QLocale locale = InsightNumbers::userLocale();
    switch (unit) {
    case Unit::hour: return locale.toString(bucket, QStringLiteral("MMM d, h AP"));
    case Unit::day: return locale.toString(bucket, QStringLiteral("MMM d, yyyy"));
    case Unit::week: return QStringLiteral("Week of ") + locale.toString(bucket, QStringLiteral("MMM d, yyyy"));
    case Unit::month: return locale.toString(bucket, QStringLiteral("MMMM yyyy"));
    }
    return {};
}

bool spansYears(const QList<QDateTime> &buckets, const Calendar &calendar)
{
    if (buckets.isEmpty())
        return false;
    // Compares the years of the first and last buckets as read in the calendar's zone.
    return calendar.local(buckets.first()).date().year() != calendar.local(buckets.last()).date().year();
}

QList<int> labelledBuckets(const QList<QDateTime> &buckets, Unit unit, const Calendar &calendar, int most)
{
    QList<int> out;
    const int count = int(buckets.size());
    if (count == 0 || most <= 0)
        return out;
    const QList<int> candidates = steps(unit);
    int step = 0;
    for (const int s : candidates) {
        // Picks the smallest round step that leaves at most `most` labels. With 30 day buckets and
        // most 5, step 7 gives (30 + 6) / 7 = 5 labels.
        if ((count + s - 1) / s <= most) {
            step = s;
            break;
        }
    }
    // When even the largest round step leaves too many, the step is the ceiling of count over
    // most: 400 days with most 5 give 80.
    if (step == 0)
        step = (count + most - 1) / most;
    for (int i = 0; i < count; ++i) {
        bool take = false;
        switch (unit) {
        // Hours and months are labelled where the clock or calendar reaches a multiple of the
        // step, such as hours 0, 6, 12 and 18, or January, April, July and October for a step of
        // 3. Days and weeks count from the first bucket.
        case Unit::hour: take = calendar.hour(buckets[i]) % step == 0; break;
        case Unit::month: {
            const QDate day = calendar.local(buckets[i]).date();
            take = (day.year() * 12 + day.month() - 1) % step == 0;
            break;
        }
        case Unit::day:
        case Unit::week: take = i % step == 0; break;
        }
        if (take)
            out.append(i);
    }
    // Aligned steps can pass over a short row altogether; its first bucket is then the one named.
    if (out.isEmpty())
        out.append(0);
    return out;
}

// Each bucket's x is its centre: index 2 of 4 in a plot 200 wide at left 0 gives 2.5 × 50 = 125.
double bucketX(int index, int count, const QRectF &plot)
{
    if (count <= 0)
        return plot.center().x();
    return plot.left() + (double(index) + 0.5) * plot.width() / double(count);
}

Layout layout(const QList<QList<Point>> &series, Unit unit, const Calendar &calendar, const QRectF &plot,
              int mostLabels, const std::optional<ChartScale::Axis> &fixedAxis, int targetTicks)
{
    Layout out;
    QDateTime first;
    QDateTime last;
    QList<double> values;
    for (const QList<Point> &points : series) {
        for (const Point &p : points) {
            // Points with an invalid date or a non-finite value are left out of the time span, the
            // values and the placement.
            if (!p.date.isValid() || !std::isfinite(p.value))
                continue;
            if (!first.isValid() || p.date < first)
                first = p.date;
            if (!last.isValid() || p.date > last)
                last = p.date;
            values.append(p.value);
        }
    }
    out.axis = fixedAxis ? *fixedAxis : ChartScale::axis(values, true, targetTicks);
    if (first.isValid())
        out.buckets = buckets(first, last, unit, calendar);
    const int count = int(out.buckets.size());
    // With no buckets or an unusable plot, every series gets an empty list and no labels are made,
    // though the axis is still set.
    const bool placeable = count > 0 && finite(plot);

    QList<qint64> starts;
    starts.reserve(count);
    for (const QDateTime &b : std::as_const(out.buckets))
        starts.append(b.toMSecsSinceEpoch());
    for (const QList<Point> &points : series) {
        QList<Placed> placed;
        for (qsizetype i = 0; placeable && i < points.size(); ++i) {
            const Point &p = points[i];
            if (!p.date.isValid() || !std::isfinite(p.value))
                continue;
            // The bucket whose start is the last one at or before the point.
            const auto after = std::upper_bound(starts.cbegin(), starts.cend(), p.date.toMSecsSinceEpoch());
            // A point past the last bucket's start, including one beyond a row capped at its
            // bucket limit, lands in the last bucket; the max with 0 keeps the index from going
            // negative.
            const int bucket = std::max(0, int(after - starts.cbegin()) - 1);
            const double y =
                plot.bottom() - ChartScale::fraction(p.value, out.axis.lower, out.axis.upper) * plot.height();
            // Each placed point keeps its index in its original list, its bucket and its position.
            placed.append({int(i), bucket, QPointF(bucketX(bucket, count, plot), y)});
        }
        // A line joins its points in time order, whatever order they came in.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed &a, const Placed &b) { return a.bucket < b.bucket; });
        out.series.append(placed);
    }
    if (placeable) {
        const bool withYear = unit == Unit::month && spansYears(out.buckets, calendar);
        for (const int b : labelledBuckets(out.buckets, unit, calendar, mostLabels))
            out.labels.append({b, bucketX(b, count, plot), axisText(out.buckets[b], unit, withYear)});
    }
    return out;
}

} // namespace TimeSeriesGeometry
