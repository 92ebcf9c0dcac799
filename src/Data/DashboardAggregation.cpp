/*
 * Builds the dashboard figures for one period from dictations fetched through the `read` callback,
 * which takes an optional start and end. The current window is read and measured once, and its
 * figures feed the period totals, the activity buckets, the hour histogram, the habits, the
 * per-bucket score series and the streak. The previous window is read only when the calendar gives
 * it a valid start. The 120-day heatmap reuses the current rows when the window already covers it
 * and makes one extra read otherwise.
 */
#include "Data/DashboardAggregation.h"

#include "Data/Calendar.h"
#include "Data/SessionFigures.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace DashboardAggregation {

namespace {

enum class Unit { hour, day, month };

// Today is charted by the hour, a week or month by the day, and a year or all time by the month.
Unit unitOf(DashboardPeriod period)
{
    switch (period) {
    case DashboardPeriod::today: return Unit::hour;
    case DashboardPeriod::week:
    case DashboardPeriod::month: return Unit::day;
    case DashboardPeriod::year:
    case DashboardPeriod::all: return Unit::month;
    }
    // This return is reached only for a value outside the enum's named cases.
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

// An invalid date becomes no bound, so the read is not limited on that side.
std::optional<QDateTime> bound(const QDateTime &date)
{
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

QList<DashboardData::AppWords> topApps(const QList<DictationSession> &sessions)
{
    QList<DashboardData::AppWords> entries;
    QHash<QString, qsizetype> index;
    for (const DictationSession &s : sessions) {
        // Sessions are grouped by app name, with sessions lacking one grouped as "Unknown". The
        // bundle id is taken from the first session of each name.
        const QString name = s.appName.value_or(QStringLiteral("Unknown"));
        const auto found = index.constFind(name);
        if (found == index.cend()) {
            index.insert(name, entries.size());
            entries.append({name, s.appBundleId, s.wordCount});
        } else {
            entries[*found].words += s.wordCount;
        }
    }
    // The stable sort keeps first-seen order among apps with equal word counts before the top five
    // are taken.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DashboardData::AppWords &a, const DashboardData::AppWords &b) { return a.words > b.words; });
    return entries.mid(0, 5);
}

QList<DashboardData::TopicWords> topTopics(const QList<DictationSession> &sessions)
{
    QList<DashboardData::TopicWords> entries;
    QHash<QString, qsizetype> index;
    for (const DictationSession &s : sessions) {
        // Sessions without a topic are left out. The top six topics by words are kept, in
        // first-seen order on ties.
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
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DashboardData::TopicWords &a, const DashboardData::TopicWords &b) {
                         return a.words > b.words;
                     });
    return entries.mid(0, 6);
}

int streakDays(const QList<SessionFigures> &current, const Calendar &calendar, const QDateTime &now)
{
    QSet<QDateTime> days;
    for (const SessionFigures &f : current) {
        const QDateTime day = calendar.startOfDay(f.createdAt);
        if (day.isValid())
            days.insert(day);
    }
    if (days.isEmpty())
        return 0;
    const auto dayBefore = [&](const QDateTime &day) { return calendar.startOfDay(calendar.addDays(day, -1)); };
    QDateTime cursor = calendar.startOfDay(now);
    // A day with no dictation yet does not break the streak; counting starts from yesterday. For
    // example, with dictations Mon–Wed and none yet on Thursday, the streak is 3.
    if (!days.contains(cursor)) {
        const QDateTime yesterday = dayBefore(cursor);
        if (yesterday.isValid())
            cursor = yesterday;
    }
    int streak = 0;
    while (days.contains(cursor)) {
        ++streak;
        const QDateTime earlier = dayBefore(cursor);
        // Stopping when the previous day is invalid or not earlier prevents an endless loop.
        if (!earlier.isValid() || earlier >= cursor)
            break;
        cursor = earlier;
    }
    return streak;
}

} // namespace

QList<DashboardData::HabitCount> habits(const QList<DictationSession> &sessions)
{
    // Measures the sessions and delegates to the figures overload.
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
    // Habits with a zero count are dropped. The stable sort keeps the listed order among equal
    // counts.
    list.removeIf([](const DashboardData::HabitCount &h) { return h.count == 0; });
    std::stable_sort(list.begin(), list.end(),
                     [](const DashboardData::HabitCount &a, const DashboardData::HabitCount &b) {
                         return a.count > b.count;
                     });
    return list;
}

DashboardData compute(DashboardPeriod period, const Calendar &calendar, const QDateTime &now, const SessionRead &read)
{
    DashboardData data;

    const QDateTime start = DashboardPeriods::start(period, calendar, now);
    // No upper bound is given, so the read reaches up to now and beyond.
    const QList<DictationSession> current = read(bound(start), std::nullopt);
    const QList<SessionFigures> figures = SessionFigures::measure(current);
    data.current = PeriodStats::from(figures);

    // The previous window is read once: its list serves the comparison, the score and the habits.
    const QDateTime previousStart = DashboardPeriods::previousStart(period, calendar, start);
    QList<SessionFigures> previousFigures;
    // Without a valid previous start, the previous figures stay empty and `data.previous` keeps
    // its default.
    if (previousStart.isValid()) {
        previousFigures = SessionFigures::measure(read(previousStart, start));
        data.previous = PeriodStats::from(previousFigures);
        data.habitsPrevious = habits(previousFigures);
    }

    data.commScore = CommunicationScore::build(figures, previousFigures);

    // Heatmap: the last 120 days whatever the period. When the current window already reaches back
    // that far, its rows are the same rows, so they are filtered rather than read again.
    const QDateTime heatmapStart = calendar.addDays(calendar.startOfDay(now), -119);
    const auto addToHeatmap = [&](const QDateTime &createdAt, qint64 words) {
        const QDateTime day = calendar.startOfDay(createdAt);
        if (day.isValid())
            data.heatmap[day] += words;
    };
    // An unbounded start, or one at or before the heatmap's start, means the current rows already
    // contain every heatmap row. For example, a year period is filtered, while a week period is
    // read again.
    if (!start.isValid() || (heatmapStart.isValid() && start <= heatmapStart)) {
        for (const DictationSession &s : current) {
            if (!heatmapStart.isValid() || s.createdAt >= heatmapStart)
                addToHeatmap(s.createdAt, s.wordCount);
        }
    } else {
        for (const DictationSession &s : read(bound(heatmapStart), std::nullopt))
            addToHeatmap(s.createdAt, s.wordCount);
    }

    // Buckets: every unit from the anchor up to now, then the dictations.
    const Unit unit = unitOf(period);
    QDateTime anchor = start;
    // With no period start, the chart begins at the day of the first listed session, and at now
    // when there is none.
    if (!anchor.isValid() && !current.isEmpty())
        anchor = calendar.startOfDay(current.first().createdAt);
    if (!anchor.isValid())
        anchor = now;
    QMap<QDateTime, ActivityBucket> buckets;
    QDateTime first = startOfUnit(calendar, unit, anchor);
    if (!first.isValid())
        first = anchor;
    // Every unit up to now is created first so that a unit with no dictation still shows as an
    // empty bucket.
    while (first <= now) {
        buckets.insert(first, ActivityBucket{first});
        const QDateTime next = nextUnit(calendar, unit, first);
        if (!next.isValid() || next <= first)
            break;
        first = next;
    }

    QMap<QDateTime, QList<SessionFigures>> scoreGroups;
    for (const SessionFigures &f : figures) {
        const QDateTime key = startOfUnit(calendar, unit, f.createdAt);
        if (!key.isValid())
            continue;
        auto it = buckets.find(key);
        // A dictation whose unit was not created above gets its own bucket. Because QMap keeps
        // keys sorted, `values()` stays in date order.
        if (it == buckets.end())
            it = buckets.insert(key, ActivityBucket{key});
        ActivityBucket &b = *it;
        b.words += f.wordCount;
        b.sessions += 1;
        b.fillerCount += f.fillers;
        b.rawWords += f.rawWords;
        b.durationMs += f.durationMs;
        // Only timed figures add to the rate sum, so `wpmCount` can be lower than `sessions`.
        if (f.isTimed()) {
            b.wpmSum += f.wordsPerMinute;
            b.wpmCount += 1;
        }
        data.hourHistogram[calendar.hour(f.createdAt)] += f.wordCount;
        scoreGroups[key].append(f);
    }
    data.buckets = buckets.values();

    data.topApps = topApps(current);
    data.topics = topTopics(current);
    data.habits = habits(figures);

    // Each unit's score is built from its own figures with no previous list. The series follows
    // QMap's ascending key order.
    for (auto it = scoreGroups.cbegin(); it != scoreGroups.cend(); ++it)
        data.scoreSeries.append({it.key(), CommunicationScore::build(it.value(), {}).overall});

    // The streak counts only days that fall within the current window's figures.
    data.streakDays = streakDays(figures, calendar, now);
    return data;
}

} // namespace DashboardAggregation
