/*
 * Names the progress chart's measures and turns dated dictation figures into the chart's data.
 * groups buckets dictations into calendar intervals chosen by the period, scores each bucket on
 * its own with CommunicationScore::build and keeps every measure's value. series then reads one
 * measure from those groups, and chartUnit gives the chart the bucket size that matches
 * intervalStart.
 */
#include "Main/Coach/ProgressMetric.h"

#include "Data/Insights/Calendar.h"
#include "Data/Insights/CalendarCursor.h"
#include "Data/Insights/SessionFigures.h"

#include <QLocale>
#include <QMap>

#include <limits>

namespace ProgressMetrics {

QString rawValue(ProgressMetric metric)
{
    if (const std::optional<CommDimension> d = dimension(metric))
        return CommDimensions::rawValue(*d);
    return QStringLiteral("overall");
}

// Linear search over allCases; a string that matches no metric's raw value gives nullopt.
std::optional<ProgressMetric> fromRawValue(const QString &raw)
{
    for (ProgressMetric m : allCases()) {
        if (rawValue(m) == raw)
            return m;
    }
    return std::nullopt;
}

QString label(ProgressMetric metric)
{
    if (const std::optional<CommDimension> d = dimension(metric))
        return CommDimensions::label(*d);
    return QStringLiteral("Quill Score");
}

QList<ProgressMetric> allCases()
{
    return {ProgressMetric::overall, ProgressMetric::clarity, ProgressMetric::concision, ProgressMetric::directness,
            ProgressMetric::fluency, ProgressMetric::pace,    ProgressMetric::vocabulary};
}

std::optional<CommDimension> dimension(ProgressMetric metric)
{
    switch (metric) {
    case ProgressMetric::overall: return std::nullopt;
    case ProgressMetric::clarity: return CommDimension::clarity;
    case ProgressMetric::concision: return CommDimension::concision;
    case ProgressMetric::directness: return CommDimension::directness;
    case ProgressMetric::fluency: return CommDimension::fluency;
    case ProgressMetric::pace: return CommDimension::pace;
    case ProgressMetric::vocabulary: return CommDimension::vocabulary;
    }
    return std::nullopt;
}

int value(ProgressMetric metric, const CommunicationScore &score)
{
    const std::optional<CommDimension> d = dimension(metric);
    if (!d)
        return score.overall;
    const std::optional<DimensionScore> ds = score.dimension(*d);
    // A dimension the score lacks counts as 0 on the chart.
    return ds ? ds->value : 0;
}

QDateTime intervalStart(CoachPeriod period, const QDateTime &when, const Calendar &calendar)
{
    if (!when.isValid())
        return {};
    switch (period) {
    case CoachPeriod::week:
    case CoachPeriod::month: return calendar.startOfDay(when);
    case CoachPeriod::quarter: {
        const QDateTime day = calendar.startOfDay(when);
        if (!day.isValid())
            return {};
        const int first = int(QLocale::system().firstDayOfWeek());
        // How many days back the week began. Wednesday (3) with Monday (1) first gives 2, landing
        // on Monday; with Sunday (7) first, (3 - 7 + 7) % 7 = 3, landing on Sunday.
        const int back = (day.date().dayOfWeek() - first + 7) % 7;
        // The start of the day is taken again after stepping back, so the result is midnight of
        // the week's first day.
        return calendar.startOfDay(calendar.addDays(day, -back));
    }
    case CoachPeriod::all: return calendar.startOfMonth(when);
    }
    return {};
}

TimeSeriesGeometry::Unit chartUnit(CoachPeriod period)
{
    switch (period) {
    case CoachPeriod::week:
    case CoachPeriod::month: return TimeSeriesGeometry::Unit::day;
    case CoachPeriod::quarter: return TimeSeriesGeometry::Unit::week;
    case CoachPeriod::all: return TimeSeriesGeometry::Unit::month;
    }
    // Matches intervalStart: 7 and 30 days bucket by day, 90 days by week, All time by month.
    return TimeSeriesGeometry::Unit::day;
}

QList<ProgressGroup> groups(const QList<SessionFigures> &figures, CoachPeriod period, const Calendar &calendar)
{
    // Keyed by the interval's instant, so the map's order is the chart's order.
    QMap<qint64, QList<const SessionFigures *>> byStart;
    QMap<qint64, QDateTime> starts;
    // An interval is made of whole local days, and rows come oldest first: the calendar is asked
    // once per day, not once per row (each zone conversion costs microseconds over a long history).
    CalendarCursor days(calendar);
    qint64 day = std::numeric_limits<qint64>::min();
    QDateTime start;
    QList<const SessionFigures *> *group = nullptr;
    for (const SessionFigures &f : figures) {
        // When the cursor cannot place a row, its interval is asked for directly and the cached
        // day is reset, so the next row asks again instead of reusing a stale group.
        if (!days.place(f.createdAt)) {
            day = std::numeric_limits<qint64>::min();
            start = intervalStart(period, f.createdAt, calendar);
            if (start.isValid()) {
                byStart[start.toMSecsSinceEpoch()].append(&f);
                starts.insert(start.toMSecsSinceEpoch(), start);
            }
            continue;
        }
        // Rows of the same local day reuse the interval and group found for that day. Order only
        // changes how often this runs; the map keys still put every row in its right interval.
        if (days.startOfDay().toMSecsSinceEpoch() != day) {
            day = days.startOfDay().toMSecsSinceEpoch();
            start = intervalStart(period, f.createdAt, calendar);
            // An invalid interval start leaves the group null, so the day's rows are dropped from
            // the chart.
            group = start.isValid() ? &byStart[start.toMSecsSinceEpoch()] : nullptr;
            if (group)
                starts.insert(start.toMSecsSinceEpoch(), start);
        }
        if (group)
            group->append(&f);
    }
    QList<ProgressGroup> out;
    out.reserve(byStart.size());
    for (auto it = byStart.cbegin(); it != byStart.cend(); ++it) {
        // Each interval is scored from its own dictations only, with an empty second list.
        const CommunicationScore score = CommunicationScore::build(it.value(), QList<const SessionFigures *>());
        ProgressGroup group;
        group.start = starts.value(it.key());
        for (ProgressMetric m : allCases())
            group.values[size_t(m)] = value(m, score);
        out.append(group);
    }
    return out;
}

QList<ProgressPoint> series(const QList<ProgressGroup> &groups, ProgressMetric metric)
{
    QList<ProgressPoint> out;
    out.reserve(groups.size());
    for (const ProgressGroup &g : groups)
        out.append({g.start, g.values[size_t(metric)]});
    return out;
}

} // namespace ProgressMetrics
