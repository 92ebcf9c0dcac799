/*
 * Builds everything the dashboard shows for one period from measured dictations handed in by a
 * read callback. compute reads the current window and the window before it once each. The score
 * runs on one worker thread and the app, topic and habit lists on another. Meanwhile the
 * calendar-bound parts (heatmap, activity buckets, hour histogram, score series and streak) are
 * built on the calling thread. Every calendar walk relies on the read returning rows oldest first:
 * it caches the last day or unit key and searches a map only when that key changes.
 */
#include "Data/Insights/DashboardAggregation.h"

#include "Data/Insights/Calendar.h"
#include "Data/Insights/CalendarCursor.h"
#include "Data/Insights/SessionFigures.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

namespace DashboardAggregation {

namespace {

enum class Unit { hour, day, month };

// Today is split into hours, week and month into days, year and all into months; the trailing
// return covers a value outside the enum.
Unit unitOf(DashboardPeriod period)
{
    switch (period) {
    case DashboardPeriod::today: return Unit::hour;
    case DashboardPeriod::week:
    case DashboardPeriod::month: return Unit::day;
    case DashboardPeriod::year:
    case DashboardPeriod::all: return Unit::month;
    }
    return Unit::month;
}

QDateTime startOfUnit(const Calendar &calendar, Unit unit, const QDateTime &date)
{
    switch (unit) {
    case Unit::hour: return calendar.startOfHour(date);
    case Unit::day: return calendar.startOfDay(date);
    case Unit::month: return calendar.startOfMonth(date);
    }
    return {};
}

/// The start of the unit after the one starting at `date`. Re-aligned to the unit's start so that a
/// day whose midnight a daylight-saving jump skips still meets the keys the dictations get.
QDateTime nextUnit(const Calendar &calendar, Unit unit, const QDateTime &date)
{
    switch (unit) {
    case Unit::hour: return calendar.startOfHour(calendar.addHours(date, 1));
    case Unit::day: return calendar.startOfDay(calendar.addDays(date, 1));
    case Unit::month: return calendar.startOfMonth(calendar.addMonths(date, 1));
    }
    return {};
}

// An invalid start (the all period, or a calendar with no such date) becomes no lower bound, so
// the read goes back to the first dictation.
std::optional<QDateTime> bound(const QDateTime &date)
{
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

// Sums words per app name, with unnamed dictations counted as "Unknown", and keeps the bundle id
// of the first dictation seen for a name. The index hash keeps first-seen order, which stable_sort
// preserves among equal totals before the first five are taken.
QList<DashboardData::AppWords> topApps(const QList<SessionFigures> &sessions)
{
    QList<DashboardData::AppWords> entries;
    QHash<QString, qsizetype> index;
    for (const SessionFigures &s : sessions) {
        const QString name = s.appName.value_or(QStringLiteral("Unknown"));
        const auto found = index.constFind(name);
        if (found == index.cend()) {
            index.insert(name, entries.size());
            entries.append({name, s.appBundleId, s.wordCount});
        } else {
            entries[*found].words += s.wordCount;
        }
    }
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const DashboardData::AppWords &a, const DashboardData::AppWords &b) { return a.words > b.words; });
    return entries.mid(0, 5);
}

// Works like topApps, but dictations without a topic are skipped and six entries are kept.
QList<DashboardData::TopicWords> topTopics(const QList<SessionFigures> &sessions)
{
    QList<DashboardData::TopicWords> entries;
    QHash<QString, qsizetype> index;
    for (const SessionFigures &s : sessions) {
        if (!s.topic)
            continue;
        const auto found = index.constFind(*s.topic);
        if (found == index.cend()) {
            index.insert(*s.topic, entries.size());
            entries.append({*s.topic, s.wordCount});
        } else {
            entries[*found].words += s.wordCount;
        }
    }
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const DashboardData::TopicWords &a, const DashboardData::TopicWords &b) { return a.words > b.words; });
    return entries.mid(0, 6);
}

// Counts consecutive local days with a dictation, ending today or, when today has none yet,
// yesterday, so an unbroken run still counts before the user dictates today. Example: dictations
// on days 10, 11 and 12 give 3 when now is on day 13, and 0 when now is on day 14.
int streakDays(const QList<SessionFigures> &current, const Calendar &calendar, const QDateTime &now)
{
    QSet<QDateTime> days;
    CalendarCursor cursor(calendar);
    qint64 lastDay = std::numeric_limits<qint64>::min();
    for (const SessionFigures &f : current) {
        // A row the cursor cannot place on a local day is left out of the streak.
        if (!cursor.place(f.createdAt))
            continue;
        const qint64 day = cursor.startOfDay().toMSecsSinceEpoch();
        if (day != lastDay) // rows come oldest first: a day's rows follow each other
            days.insert(cursor.startOfDay());
        lastDay = day;
    }
    if (days.isEmpty())
        return 0;
    const auto dayBefore = [&](const QDateTime &day) { return calendar.startOfDay(calendar.addDays(day, -1)); };
    QDateTime day = calendar.startOfDay(now);
    if (!days.contains(day)) {
        const QDateTime yesterday = dayBefore(day);
        if (yesterday.isValid())
            day = yesterday;
    }
    int streak = 0;
    while (days.contains(day)) {
        ++streak;
        const QDateTime earlier = dayBefore(day);
        // Stopping on an invalid day or one that does not move backward keeps the walk from
        // looping forever.
        if (!earlier.isValid() || earlier >= day)
            break;
        day = earlier;
    }
    return streak;
}

} // namespace

QList<DashboardData::HabitCount> habits(const QList<DictationSession> &sessions)
{
    return habits(SessionFigures::measure(sessions));
}

QList<DashboardData::HabitCount> habits(const QList<SessionFigures> &figures)
{
    qint64 fillers = 0;
    qint64 hedges = 0;
    qint64 repeats = 0;
    qint64 longSentences = 0;
    for (const SessionFigures &f : figures) {
        fillers += f.fillers;
        hedges += f.habitHedges;
        repeats += f.repeats;
        longSentences += f.rawLongSentences;
    }
    QList<DashboardData::HabitCount> list{
        {QStringLiteral("Filler words"), fillers},
        {QStringLiteral("Hedging words"), hedges},
        {QStringLiteral("Repeated words"), repeats},
        {QStringLiteral("Very long sentences"), longSentences},
    };
    list.removeIf([](const DashboardData::HabitCount &h) { return h.count == 0; });
    std::stable_sort(
        list.begin(), list.end(),
        [](const DashboardData::HabitCount &a, const DashboardData::HabitCount &b) { return a.count > b.count; });
    return list;
}

// The previous window ends where the current one starts; the current window is read with no upper
// bound.
DashboardData compute(DashboardPeriod period, const Calendar &calendar, const QDateTime &now, const SessionRead &read)
{
    DashboardData data;

    const QDateTime start = DashboardPeriods::start(period, calendar, now);
    const QList<SessionFigures> figures = read(bound(start), std::nullopt);
    data.current = PeriodStats::from(figures);

    // The previous window is read once: its list serves the comparison, the score and the habits.
    const QDateTime previousStart = DashboardPeriods::previousStart(period, calendar, start);
    QList<SessionFigures> previousFigures;
    // For all there is no previous window: previous stays absent, habitsPrevious stays empty, and
    // the score is built with an empty comparison list.
    if (previousStart.isValid()) {
        previousFigures = read(previousStart, start);
        data.previous = PeriodStats::from(previousFigures);
        data.habitsPrevious = habits(previousFigures);
    }

    // The parts that need no calendar run beside the ones that do (which stay on this thread: a
    // zone's cached transitions are not for sharing). Each reads the rows and writes its own field.
    QFuture<CommunicationScore> score =
        QtConcurrent::run([&figures, &previousFigures] { return CommunicationScore::build(figures, previousFigures); });
    // Both tasks hold references to locals and to data, so both must finish before compute
    // returns, which score.result() and waitForFinished() at the end ensure. This task writes only
    // topApps, topics and habits, fields the calling thread leaves alone meanwhile.
    QFuture<void> lists = QtConcurrent::run([&data, &figures] {
        data.topApps = topApps(figures);
        data.topics = topTopics(figures);
        data.habits = habits(figures);
    });

    // Heatmap: the last 120 days whatever the period. When the current window already reaches back
    // that far, its rows are the same rows, so they are filtered rather than read again.
    const QDateTime heatmapStart = calendar.addDays(calendar.startOfDay(now), -119);
    CalendarCursor heatmapDays(calendar);
    // Points at the heatmap entry of the last day seen, so consecutive rows of one day add to it
    // without a map search.
    qint64 *dayWords = nullptr;
    qint64 lastDay = std::numeric_limits<qint64>::min();
    const auto addToHeatmap = [&](const SessionFigures &f) {
        if (!heatmapDays.place(f.createdAt))
            return;
        const qint64 day = heatmapDays.startOfDay().toMSecsSinceEpoch();
        if (!dayWords || day != lastDay) {
            // operator[] creates a zero entry the first time a day is met.
            dayWords = &data.heatmap[heatmapDays.startOfDay()];
            lastDay = day;
        }
        *dayWords += f.wordCount;
    };
    // The current rows cover the whole heatmap range when the window has no start or starts on or
    // before heatmapStart. Example: a year begun more than 119 days ago reuses its rows, while
    // month (29 days back) makes a separate read.
    if (!start.isValid() || (heatmapStart.isValid() && start <= heatmapStart)) {
        // Oldest first: the last 120 days are the rows from the first one on or after their start.
        auto from = figures.cbegin();
        if (heatmapStart.isValid()) {
            // lower_bound needs rows sorted by createdAt, which the read's oldest-first order
            // gives.
            from = std::lower_bound(figures.cbegin(), figures.cend(), heatmapStart,
                                    [](const SessionFigures &f, const QDateTime &day) { return f.createdAt < day; });
        }
        for (auto it = from; it != figures.cend(); ++it)
            addToHeatmap(*it);
    } else {
        for (const SessionFigures &f : read(bound(heatmapStart), std::nullopt))
            addToHeatmap(f);
    }

    // Buckets: every unit from the anchor up to now, then the dictations.
    const Unit unit = unitOf(period);
    // The anchor is the period start; for all it is the start of the first dictation's day; with
    // no dictations it is now, which yields a single bucket.
    QDateTime anchor = start;
    if (!anchor.isValid() && !figures.isEmpty())
        anchor = calendar.startOfDay(figures.first().createdAt);
    if (!anchor.isValid())
        anchor = now;
    QMap<QDateTime, ActivityBucket> buckets;
    QDateTime first = startOfUnit(calendar, unit, anchor);
    if (!first.isValid())
        first = anchor;
    // Every unit up to now gets an empty bucket so that quiet units show as zero; the loop stops
    // if the next unit is invalid or not later.
    while (first <= now) {
        buckets.insert(first, ActivityBucket{first});
        const QDateTime next = nextUnit(calendar, unit, first);
        if (!next.isValid() || next <= first)
            break;
        first = next;
    }

    // Rows come oldest first, so each unit's rows follow each other: the maps are searched only
    // when the unit changes.
    QMap<QDateTime, QList<const SessionFigures *>> scoreGroups;
    CalendarCursor local(calendar);
    ActivityBucket *bucket = nullptr;
    QList<const SessionFigures *> *group = nullptr;
    qint64 lastKey = std::numeric_limits<qint64>::min();
    // Kept outside the loop so that key can refer to it in the hour case; the day and month keys
    // come from the cursor.
    QDateTime hourKey;
    for (const SessionFigures &f : figures) {
        if (!local.place(f.createdAt))
            continue; // no day, so no hour or month either
        if (unit == Unit::hour)
            hourKey = calendar.startOfHour(f.createdAt);
        const QDateTime &key = unit == Unit::hour  ? hourKey
                               : unit == Unit::day ? local.startOfDay()
                                                   : local.startOfMonth();
        if (!key.isValid())
            continue;
        // A key missing from the prefilled range, such as a row created after now, gets a bucket
        // of its own.
        if (!bucket || key.toMSecsSinceEpoch() != lastKey) {
            auto it = buckets.find(key);
            if (it == buckets.end())
                it = buckets.insert(key, ActivityBucket{key});
            bucket = &*it;
            group = &scoreGroups[key];
            lastKey = key.toMSecsSinceEpoch();
        }
        ActivityBucket &b = *bucket;
        b.words += f.wordCount;
        b.sessions += 1;
        b.fillerCount += f.fillers;
        b.rawWords += f.rawWords;
        b.durationMs += f.durationMs;
        // Only timed dictations feed the pace sum, so wpmSum / wpmCount averages over those alone.
        if (f.isTimed()) {
            b.wpmSum += f.wordsPerMinute;
            b.wpmCount += 1;
        }
        data.hourHistogram[local.hour()] += f.wordCount;
        // The group holds pointers into figures, which stays alive until the series below is
        // built.
        group->append(&f);
    }
    // QMap values come in key order, so the buckets are oldest first.
    data.buckets = buckets.values();

    // Each unit's group is scored alone with no comparison, and only its overall value is kept;
    // units without a dictation have no group and so no point.
    for (auto it = scoreGroups.cbegin(); it != scoreGroups.cend(); ++it)
        data.scoreSeries.append({it.key(), CommunicationScore::build(it.value(), {}).overall});

    data.streakDays = streakDays(figures, calendar, now);
    // result() blocks until the score thread is done.
    data.commScore = score.result();
    lists.waitForFinished();
    return data;
}

} // namespace DashboardAggregation
