/*
 * Checks the dashboard aggregation by feeding it sessions from an in-memory list, read through a
 * window callback shaped like the store's. It then checks buckets, period totals, previous-period
 * comparisons, habits, streaks, the heatmap and the score series. Each test builds a Rows, adds
 * dictations at local times in a named zone, and calls compute with a period and a fixed now, so
 * nothing depends on the machine's clock or zone. Daylight-saving days and a half-hour offset zone
 * show that buckets begin at local midnights and local hours, not fixed UTC steps. The last tests
 * compare the SQLite store with the in-memory reader, and the incremental calendar cursor with the
 * calendar.
 */
#include "Data/Insights/Calendar.h"
#include "Data/Insights/CalendarCursor.h"
#include "Data/Insights/DashboardAggregation.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

namespace {

// Named zones keep results independent of the machine's own zone: one has daylight-saving changes,
// the other an offset half an hour off the hour.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone kolkata("Asia/Kolkata");

// Builds a wall-clock time in the given zone; the hour and minute default to midnight.
QDateTime at(const QTimeZone &zone, int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), zone);
}

/// The store's window read over rows kept in memory.
struct Rows
{
    // Every session the reader can return; tests also append here directly to set fields that add
    // does not.
    QList<DictationSession> rows;
    // Counts how often compute asked for a window, so readsNoMoreThanNeeded can check the number
    // of store reads.
    int reads = 0;

    void add(const QDateTime &createdAt, const QString &raw, const QString &cleaned = QString())
    {
        rows.append(Dictations::make(raw, cleaned, createdAt));
    }

    // Runs the aggregation with a calendar for the zone and a reader over rows; now is passed in,
    // so "today" is fixed by the test.
    DashboardData compute(DashboardPeriod period, const QTimeZone &zone, const QDateTime &now)
    {
        return DashboardAggregation::compute(
            period, Calendar(zone), now,
            [this](const std::optional<QDateTime> &from, const std::optional<QDateTime> &to) {
                // Counted before filtering, so a window that matches nothing still counts as a
                // read.
                ++reads;
                QList<DictationSession> out;
                for (const DictationSession &s : std::as_const(rows)) {
                    // Half-open window: a missing bound is open-ended, from is inclusive and to is
                    // exclusive. A row exactly at a period start therefore belongs to that period,
                    // not the one before.
                    if ((!from || s.createdAt >= *from) && (!to || s.createdAt < *to))
                        out.append(s);
                }
                // Several tests add rows out of order; sorting by creation time returns them
                // oldest first, and stable_sort keeps equal timestamps in insertion order.
                std::stable_sort(out.begin(), out.end(),
                                 [](const auto &a, const auto &b) { return a.createdAt < b.createdAt; });
                // The callback hands compute measured figures, not the sessions themselves.
                return SessionFigures::measure(out);
            });
    }
};

// Collects each bucket's start so a whole bucket layout can be compared in one QCOMPARE.
QList<QDateTime> bucketDates(const DashboardData &data)
{
    QList<QDateTime> dates;
    for (const ActivityBucket &b : data.buckets)
        dates.append(b.date);
    return dates;
}

// Expected starts at a fixed step in elapsed seconds, both ends inclusive. On a fall-back day a
// skipped hour gives no point and a repeated hour gives two. For example, midnight to noon by 3600
// is 13 elapsed hours, so 14 points.
QList<QDateTime> everyUnit(QDateTime from, const QDateTime &to, qint64 stepSecs)
{
    QList<QDateTime> dates;
    for (; from <= to; from = from.addSecs(stepSecs))
        dates.append(from);
    return dates;
}

// Expected day starts: each date's start in the zone, both ends inclusive, so days of 23 or 25
// hours still begin at local midnight.
QList<QDateTime> everyDay(const QTimeZone &zone, QDate from, QDate to)
{
    QList<QDateTime> dates;
    for (; from <= to; from = from.addDays(1))
        dates.append(from.startOfDay(zone));
    return dates;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestDashboardAggregation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With nothing stored, a week still yields seven empty day buckets, zeroed totals and a zeroed
    // previous window.
    void nothingStoredThisWeek()
    {
        Rows rows;
        const QDateTime now = at(berlin, 2026, 3, 30, 10);
        const DashboardData data = rows.compute(DashboardPeriod::week, berlin, now);
        // The seven days ending today, each at local midnight although the clocks changed on the 29th.
        QCOMPARE(bucketDates(data), everyDay(berlin, QDate(2026, 3, 24), QDate(2026, 3, 30)));
        for (const ActivityBucket &b : data.buckets)
            QCOMPARE(b, ActivityBucket{b.date});
        QCOMPARE(data.current, PeriodStats());
        // previous holds zeroed stats rather than nullopt, because week has a previous window even
        // when that window is empty.
        QCOMPARE(data.previous, std::optional<PeriodStats>(PeriodStats()));
        QVERIFY(data.topApps.isEmpty() && data.topics.isEmpty() && data.habits.isEmpty());
        QVERIFY(data.habitsPrevious.isEmpty() && data.scoreSeries.isEmpty() && data.heatmap.isEmpty());
        QCOMPARE(data.hourHistogram, QList<qint64>(24, 0));
        QCOMPARE(data.streakDays, 0);
        QCOMPARE(data.commScore, CommunicationScore());
    }

    // With nothing stored, all has a single bucket, the month holding now, and no previous window
    // to compare with.
    void nothingStoredAtAll()
    {
        Rows rows;
        const DashboardData data = rows.compute(DashboardPeriod::all, berlin, at(berlin, 2026, 7, 14, 9));
        QCOMPARE(bucketDates(data), QList<QDateTime>{at(berlin, 2026, 7, 1)});
        QVERIFY(!data.previous);
        QVERIFY(data.habitsPrevious.isEmpty());
        // A default-constructed DashboardData already has its 24 hour slots.
        QCOMPARE(DashboardData().hourHistogram.size(), 24);
    }

    // For all, the month buckets start at the oldest dictation's month and run through the month
    // of now.
    void allRunsFromTheMonthOfTheOldestDictation()
    {
        Rows rows;
        rows.add(at(berlin, 2024, 3, 20, 8), QStringLiteral("first words here"));
        rows.add(at(berlin, 2025, 6, 2, 8), QStringLiteral("later words"));
        const DashboardData data = rows.compute(DashboardPeriod::all, berlin, at(berlin, 2026, 1, 10, 12));
        QList<QDateTime> months;
        for (QDate m(2024, 3, 1); m <= QDate(2026, 1, 1); m = m.addMonths(1))
            months.append(m.startOfDay(berlin));
        QCOMPARE(bucketDates(data), months);
        QCOMPARE(data.buckets.first().words, 3);
        // Index 15 is fifteen months after the first bucket, the month of the second dictation,
        // which holds its two words.
        QCOMPARE(data.buckets[15].words, 2);
        QCOMPARE(data.current.sessions, 2);
        QVERIFY(!data.previous);
        // One score point per month that has dictations, dated at that month's start.
        QCOMPARE(data.scoreSeries.size(), 2);
        QCOMPARE(data.scoreSeries.first().date, at(berlin, 2024, 3, 1));
    }

    void todayJustAfterMidnight()
    {
        Rows rows;
        // Ten minutes after midnight counts for today. Ten minutes before midnight falls in
        // yesterday, which is today's previous window.
        rows.add(at(berlin, 2026, 6, 1, 0, 10), QStringLiteral("one two three"));
        rows.add(at(berlin, 2026, 5, 31, 23, 50), QStringLiteral("yesterday late"));
        const DashboardData data = rows.compute(DashboardPeriod::today, berlin, at(berlin, 2026, 6, 1, 0, 30));
        QCOMPARE(bucketDates(data), QList<QDateTime>{at(berlin, 2026, 6, 1)});
        QCOMPARE(data.buckets.first().words, 3);
        // Slot 0 is the local midnight hour, and it sums words, not sessions.
        QCOMPARE(data.hourHistogram[0], 3);
        QCOMPARE(data.current.sessions, 1);
        QCOMPARE(data.previous->sessions, 1);
        // A dictation today gives a streak of one day.
        QCOMPARE(data.streakDays, 1);
    }

    void todayAcrossSpringForward()
    {
        Rows rows;
        // Added out of order; the reader sorts them. The first two fall on the day the clocks go
        // forward, the third the evening before.
        rows.add(at(berlin, 2026, 3, 29, 3, 15), QStringLiteral("after the change"));
        rows.add(at(berlin, 2026, 3, 29, 0, 5), QStringLiteral("just after midnight"));
        rows.add(at(berlin, 2026, 3, 28, 23, 30), QStringLiteral("the evening before"));
        const DashboardData data = rows.compute(DashboardPeriod::today, berlin, at(berlin, 2026, 3, 29, 12));
        // 02:00 does not exist that day: 00, 01, 03 ... 12 local.
        QCOMPARE(bucketDates(data), everyUnit(at(berlin, 2026, 3, 29), at(berlin, 2026, 3, 29, 12), 3600));
        // Twelve buckets, although the clock reads 00 to 12: the hour that does not exist gets no
        // bucket.
        QCOMPARE(data.buckets.size(), 12);
        // So index 2 is 03:00, and it holds the three words dictated at 03:15.
        QCOMPARE(data.buckets[2].date, at(berlin, 2026, 3, 29, 3));
        QCOMPARE(data.buckets[2].words, 3);
        QCOMPARE(data.hourHistogram[3], 3);
        // The histogram is keyed by local clock hour, so the skipped hour's slot stays zero.
        QCOMPARE(data.hourHistogram[2], 0);
        QCOMPARE(data.current.sessions, 2);
        QCOMPARE(data.previous->sessions, 1);
    }

    void todayAcrossFallBack()
    {
        Rows rows;
        // Built in UTC because local 02:30 is ambiguous on this day; the check below shows it
        // reads as 02:30 local.
        const QDateTime secondTwoOClock = QDateTime(QDate(2026, 10, 25), QTime(1, 30), QTimeZone::utc());
        QCOMPARE(secondTwoOClock.toTimeZone(berlin).time(), QTime(2, 30));
        rows.add(secondTwoOClock, QStringLiteral("in the repeated hour"));
        // An hour earlier, this row reads as 02:30 in the first pass of the repeated hour.
        rows.add(secondTwoOClock.addSecs(-3600), QStringLiteral("first pass"));
        const DashboardData data = rows.compute(DashboardPeriod::today, berlin, at(berlin, 2026, 10, 25, 12));
        // 02:00 happens twice: 14 hourly buckets from midnight to noon.
        QCOMPARE(data.buckets.size(), 14);
        QCOMPARE(bucketDates(data), everyUnit(at(berlin, 2026, 10, 25), at(berlin, 2026, 10, 25, 12), 3600));
        // The two passes get separate hourly buckets, two words at index 2 and four at index 3.
        // Both share local-hour slot 2 of the histogram, which sums to six.
        QCOMPARE(data.buckets[2].words, 2);
        QCOMPARE(data.buckets[3].words, 4);
        QCOMPARE(data.hourHistogram[2], 6);
    }

    void monthAcrossDaylightSaving()
    {
        Rows rows;
        // Rows one minute either side of the current window's start and of the previous window's
        // start, which check both bounds.
        rows.add(at(berlin, 2026, 3, 12, 0, 1), QStringLiteral("first day of the window"));
        rows.add(at(berlin, 2026, 3, 11, 23, 59), QStringLiteral("day before the window"));
        rows.add(at(berlin, 2026, 2, 10, 0, 0), QStringLiteral("start of previous"));
        rows.add(at(berlin, 2026, 2, 9, 23, 59), QStringLiteral("too old"));
        const DashboardData data = rows.compute(DashboardPeriod::month, berlin, at(berlin, 2026, 4, 10, 12));
        // The month window is the 30 local days ending today; it crosses the spring change, yet
        // every bucket starts at local midnight.
        QCOMPARE(bucketDates(data), everyDay(berlin, QDate(2026, 3, 12), QDate(2026, 4, 10)));
        QCOMPARE(data.buckets.size(), 30);
        QCOMPARE(data.buckets.first().words, 5);
        QCOMPARE(data.current.sessions, 1);
        // The previous window is the 30 days before, with its start inclusive: one row at its
        // opening minute, one the minute before the current window.
        QCOMPARE(data.previous->sessions, 2);
    }

    void halfHourZone()
    {
        Rows rows;
        rows.add(at(kolkata, 2026, 5, 1, 0, 10), QStringLiteral("early today"));
        rows.add(at(kolkata, 2026, 4, 30, 23, 50), QStringLiteral("late yesterday"));
        // Evening in UTC, but 01:30 on New Year's Day in the half-hour zone.
        rows.add(QDateTime(QDate(2025, 12, 31), QTime(20, 0), QTimeZone::utc()), QStringLiteral("new year in india"));
        rows.add(at(kolkata, 2025, 12, 31, 23, 0), QStringLiteral("old year"));
        const QDateTime now = at(kolkata, 2026, 5, 1, 10, 45);

        const DashboardData today = rows.compute(DashboardPeriod::today, kolkata, now);
        QCOMPARE(bucketDates(today), everyUnit(at(kolkata, 2026, 5, 1), at(kolkata, 2026, 5, 1, 10), 3600));
        // Local midnight there is 18:30 UTC the day before, so bucket starts are not whole UTC
        // hours.
        QCOMPARE(today.buckets.first().date.toUTC().time(), QTime(18, 30));
        QCOMPARE(today.buckets.first().words, 2);
        QCOMPARE(today.hourHistogram[0], 2);
        // Today's previous window is the local day before, where the two-word late yesterday row
        // falls.
        QCOMPARE(today.previous->words, 2);

        const DashboardData year = rows.compute(DashboardPeriod::year, kolkata, now);
        QList<QDateTime> months;
        for (int m = 1; m <= 5; ++m)
            months.append(at(kolkata, 2026, m, 1));
        QCOMPARE(bucketDates(year), months);
        // The year's first month holds only the row that is already the new year locally (four
        // words, at local hour 1). The old-year row falls in the previous year.
        QCOMPARE(year.buckets.first().words, 4);
        QCOMPARE(year.hourHistogram[1], 4);
        QCOMPARE(year.current.sessions, 3);
        QCOMPARE(year.previous->sessions, 1);
        // Heatmap days are local days too.
        QCOMPARE(year.heatmap.value(at(kolkata, 2026, 5, 1)), 2);
        QCOMPARE(year.heatmap.value(at(kolkata, 2026, 4, 30)), 2);
    }

    void periodStats()
    {
        QDateTime t = at(berlin, 2026, 2, 3, 9);
        QList<DictationSession> list;
        DictationSession a =
            Dictations::make(QStringLiteral("um so um yes"), QStringLiteral("Hello there. ... Go!"), t);
        // a and b carry rates and untimed has none, so the average leaves untimed out: (100 + 140)
        // / 2 = 120, and each rate is 20 from that mean.
        a.wordsPerMinute = 100;
        a.durationMs = 1500;
        DictationSession b = Dictations::make(QStringLiteral("w1 w2 w3 w4"), QStringLiteral("w1 w2 w3 w4"), t);
        b.wordsPerMinute = 140;
        b.durationMs = 2500;
        DictationSession untimed = Dictations::make(QStringLiteral("w1 w2"), QStringLiteral("w1 w2"), t);
        untimed.durationMs = 1000;
        const PeriodStats stats = PeriodStats::from({a, b, untimed});
        QCOMPARE(stats.sessions, 3);
        QCOMPARE(stats.words, 4 + 4 + 2);
        // Durations sum over every session, timed or not: 1500 + 2500 + 1000.
        QCOMPARE(stats.durationMs, 5000);
        QCOMPARE(stats.averageWPM, 120.0);
        QCOMPARE(stats.wpmSpread, 20.0);
        QCOMPARE(stats.fillerPer100, 20.0); // 2 fillers in 10 raw words
        // Sentences of 2, 1, 4 and 2 words (a piece holding only a space is none).
        QCOMPARE(stats.averageSentenceLength, 9.0 / 4.0);

        const PeriodStats one = PeriodStats::from({a});
        // With a alone, 2 fillers in 4 raw words is 50 per 100, sentences of 2 and 1 words average
        // 1.5, and a single rate has no spread.
        QCOMPARE(one.fillerPer100, 50.0);
        QCOMPARE(one.averageSentenceLength, 1.5);
        QCOMPARE(one.wpmSpread, 0.0);
        // An empty list gives default, all-zero stats.
        QCOMPARE(PeriodStats::from(QList<DictationSession>{}), PeriodStats());
        // "a.b" is one raw word although it holds two sentences.
        QCOMPARE(PeriodStats::from({Dictations::make(QStringLiteral("um a.b"))}).fillerPer100, 50.0);
        // With no timed session the average rate is zero, while words are still counted.
        const PeriodStats onlyUntimed = PeriodStats::from({untimed});
        QCOMPARE(onlyUntimed.averageWPM, 0.0);
        QCOMPARE(onlyUntimed.words, 2);
    }

    void untimedDictationInABucket()
    {
        Rows rows;
        rows.add(at(berlin, 2026, 2, 3, 9), QStringLiteral("um hello"));
        // This row has a duration but no rate; the next has a rate but no duration.
        rows.rows.last().durationMs = 800;
        rows.add(at(berlin, 2026, 2, 3, 10), QStringLiteral("timed words"));
        rows.rows.last().wordsPerMinute = 90;
        DictationSession broken =
            Dictations::make(QStringLiteral("restored row"), QString(), at(berlin, 2026, 2, 3, 11));
        // An infinite rate is kept out of the rate sum and count, just as a missing one is.
        broken.wordsPerMinute = std::numeric_limits<double>::infinity();
        rows.rows.append(broken);
        const DashboardData data = rows.compute(DashboardPeriod::week, berlin, at(berlin, 2026, 2, 3, 12));
        const ActivityBucket &b = data.buckets.last();
        QCOMPARE(b.sessions, 3);
        QCOMPARE(b.words, 6);
        QCOMPARE(b.fillerCount, 1);
        QCOMPARE(b.rawWords, 6);
        // Only the first row's 800 ms is summed, and the bucket's rate comes from the one timed
        // row, so the spread is zero.
        QCOMPARE(b.durationMs, 800);
        QCOMPARE(b.wpmSum, 90.0);
        QCOMPARE(b.wpmCount, 1);
        QCOMPARE(data.current.averageWPM, 90.0);
        QCOMPARE(data.current.wpmSpread, 0.0);
    }

    void applicationsAndTopics()
    {
        Rows rows;
        const QDateTime t = at(berlin, 2026, 2, 3, 9);
        // Adds a session of the given word count at a minute offset and sets its application and
        // topic fields, any of which may be nullopt.
        const auto add = [&](int minute, std::optional<QString> app, std::optional<QString> bundle, int words,
                             std::optional<QString> topic) {
            rows.add(t.addSecs(minute * 60), Dictations::padding(words));
            rows.rows.last().appName = app;
            rows.rows.last().appBundleId = bundle;
            rows.rows.last().topic = topic;
        };
        // Two sessions with no app name but different bundles; they merge into one Unknown entry
        // of 10 words that keeps the first bundle.
        add(1, std::nullopt, QStringLiteral("first.bundle"), 5, QStringLiteral("Other"));
        add(2, std::nullopt, QStringLiteral("second.bundle"), 5, std::nullopt);
        add(3, QString(), std::nullopt, 1, QStringLiteral("Travel"));
        // Five named apps with 2 to 6 words, each with its own topic.
        for (int i = 0; i < 5; ++i)
            add(10 + i, QStringLiteral("App %1").arg(i), QStringLiteral("app.%1").arg(i), 2 + i,
                QStringLiteral("T%1").arg(i));
        const DashboardData data = rows.compute(DashboardPeriod::today, berlin, t.addSecs(3600));
        // Apps are capped at five: Unknown (10), then App 4 (6) down to App 1 (3). App 0, with 2
        // words, drops out.
        QCOMPARE(data.topApps.size(), 5);
        QCOMPARE(data.topApps.first(),
                 (DashboardData::AppWords{QStringLiteral("Unknown"), QStringLiteral("first.bundle"), 10}));
        QCOMPARE(data.topApps[1].name, QStringLiteral("App 4"));
        QCOMPARE(data.topApps.last().name, QStringLiteral("App 1"));
        // Seven topic totals compete for six places: the T topics and Other stay, Travel with one
        // word is cut. The session with no topic adds none.
        QCOMPARE(data.topics.size(), 6);
        QCOMPARE(data.topics.first(), (DashboardData::TopicWords{QStringLiteral("T4"), 6}));
        QVERIFY(data.topics.contains(DashboardData::TopicWords{QStringLiteral("Other"), 5}));
        QVERIFY(!data.topics.contains(DashboardData::TopicWords{QStringLiteral("Travel"), 1}));

        // An empty application name is a name of its own, not "Unknown".
        Rows few;
        // The first three sessions: the two unnamed ones merge into Unknown, and the third has an
        // empty name, giving two apps and two topics.
        few.rows = rows.rows.mid(0, 3);
        const DashboardData small = few.compute(DashboardPeriod::today, berlin, t.addSecs(3600));
        QCOMPARE(small.topApps.size(), 2);
        QCOMPARE(small.topApps.last(), (DashboardData::AppWords{QString(), std::nullopt, 1}));
        QCOMPARE(small.topics.size(), 2);
    }

    void streak_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QList<int>>("daysAgo");
        QTest::addColumn<int>("streak");
        // Each row lists how many days before now a dictation was made. A streak counts
        // consecutive local days ending today or yesterday, capped by the period's length.
        const int week = int(DashboardPeriod::week);
        QTest::newRow("yesterday and the day before") << week << QList<int>{1, 2} << 2;
        QTest::newRow("and today") << week << QList<int>{0, 1, 2} << 3;
        QTest::newRow("a gap ends it") << week << QList<int>{0, 1, 3, 4} << 2;
        QTest::newRow("two days ago only") << week << QList<int>{2} << 0;
        // Nine consecutive days, but week caps the streak at its seven.
        QTest::newRow("never beyond the period") << week << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << 7;
        // today looks back only over today, so yesterday alone gives nothing.
        QTest::newRow("today, with today") << int(DashboardPeriod::today) << QList<int>{0, 1} << 1;
        QTest::newRow("today, without today") << int(DashboardPeriod::today) << QList<int>{1} << 0;
        QTest::newRow("all, across the spring change")
            << int(DashboardPeriod::all) << QList<int>{0, 1, 2, 3, 4, 5} << 6;
    }

    void streak()
    {
        QFETCH(int, period);
        QFETCH(QList<int>, daysAgo);
        QFETCH(int, streak);
        Rows rows;
        const QDateTime now = at(berlin, 2026, 4, 1, 18);
        // Each dictation is at 00:30 local, shifted by whole days; addDays keeps the local time
        // across the spring change.
        for (int ago : daysAgo)
            rows.add(at(berlin, 2026, 4, 1, 0, 30).addDays(-ago), QStringLiteral("words"));
        QCOMPARE(rows.compute(DashboardPeriod(period), berlin, now).streakDays, streak);
    }

    void heatmapCoversTheLast120Days()
    {
        Rows rows;
        const QDateTime now = at(berlin, 2026, 6, 30, 12);
        // The first heatmap day is 119 days before today, so with today it spans 120 local days;
        // the row one second before that midnight is dropped.
        const QDateTime firstDay = at(berlin, 2026, 6, 30).addDays(-119);
        rows.add(firstDay, QStringLiteral("oldest kept"));
        rows.add(firstDay.addSecs(-1), QStringLiteral("one second too old"));
        rows.add(at(berlin, 2026, 6, 29, 8), QStringLiteral("a b c"));
        rows.add(at(berlin, 2026, 6, 29, 22), QStringLiteral("d"));
        // The heatmap is the same for every period.
        for (DashboardPeriod period : DashboardPeriods::allCases()) {
            const DashboardData data = rows.compute(period, berlin, now);
            QCOMPARE(data.heatmap.size(), 2);
            QCOMPARE(data.heatmap.value(firstDay), 2);
            // Two dictations on one day sum their words, three plus one.
            QCOMPARE(data.heatmap.value(at(berlin, 2026, 6, 29)), 4);
        }
    }

    void readsNoMoreThanNeeded()
    {
        Rows rows;
        rows.compute(DashboardPeriod::week, berlin, at(berlin, 2026, 6, 30, 12));
        QCOMPARE(rows.reads, 3); // current, previous, heatmap
        rows.reads = 0;
        rows.compute(DashboardPeriod::all, berlin, at(berlin, 2026, 6, 30, 12));
        // all has no previous window, and its single read also serves the heatmap.
        QCOMPARE(rows.reads, 1);
    }

    void previousWindow()
    {
        Rows rows;
        // Two rows before the week's start and one exactly at it; only the earlier filler reaches
        // habitsPrevious.
        rows.add(at(berlin, 2026, 6, 20, 8), QStringLiteral("um before"));
        rows.add(at(berlin, 2026, 6, 23, 23, 59), QStringLiteral("also before"));
        rows.add(at(berlin, 2026, 6, 24, 0, 0), QStringLiteral("first of this week"));
        const DashboardData data = rows.compute(DashboardPeriod::week, berlin, at(berlin, 2026, 6, 30, 12));
        QCOMPARE(data.previous->sessions, 2);
        QCOMPARE(data.current.sessions, 1);
        QCOMPARE(data.habitsPrevious, (QList<DashboardData::HabitCount>{{QStringLiteral("Filler words"), 1}}));
        // A non-empty previous window gives the score previous values, overall and for each
        // dimension.
        QVERIFY(data.commScore.previousOverall.has_value());
        QVERIFY(data.commScore.dimensions.first().previous.has_value());
    }

    void habits_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<qint64>>("counts");
        // Each row gives raw text and the expected habit labels and counts, in order; equal counts
        // fall back to a fixed label order.
        QTest::newRow("equal counts keep the fixed order")
            << "The the plan is um ready" << QStringList{"Filler words", "Repeated words"} << QList<qint64>{1, 1};
        // A run of three of the same word counts once.
        QTest::newRow("a word three times is one repeat")
            << "that that that" << QStringList{"Repeated words"} << QList<qint64>{1};
        // maybe, just and sort of count as hedges; i guess does not.
        QTest::newRow("hedges, without i guess")
            << "maybe we just go, i guess, sort of now" << QStringList{"Hedging words"} << QList<qint64>{3};
        // A sentence counts as very long only above 30 words.
        QTest::newRow("30 words is not very long")
            << Dictations::padding(30) + u'.' << QStringList{} << QList<qint64>{};
        QTest::newRow("31 words is") << Dictations::padding(31) + u'.' << QStringList{"Very long sentences"}
                                     << QList<qint64>{1};
        // Labels are sorted by count, highest first.
        QTest::newRow("highest first") << "um, uh, well maybe" << QStringList{"Filler words", "Hedging words"}
                                       << QList<qint64>{2, 1};
        QTest::newRow("nothing") << "" << QStringList{} << QList<qint64>{};
    }

    void habits()
    {
        QFETCH(QString, raw);
        QFETCH(QStringList, labels);
        QFETCH(QList<qint64>, counts);
        // Only the raw text matters here; the cleaned text is the same one-word sentence in every
        // row.
        const QList<DashboardData::HabitCount> habits =
            DashboardAggregation::habits({Dictations::make(raw, QStringLiteral("x."))});
        QCOMPARE(habits.size(), labels.size());
        for (qsizetype i = 0; i < habits.size(); ++i) {
            QCOMPARE(habits[i].label, labels[i]);
            QCOMPARE(habits[i].count, counts[i]);
        }
    }

    void longSentencesAreCountedInTheRawText()
    {
        // Cleanup split the sentence in two; the habit still counts the 31 words as spoken.
        const DictationSession s = Dictations::make(Dictations::padding(31) + u'.',
                                                    Dictations::padding(15) + u'.' + Dictations::padding(16) + u'.');
        // value(0) gives a default entry when there are no habits, so this check also fails if the
        // habit is missed.
        QCOMPARE(DashboardAggregation::habits({s}).value(0).count, 1);
        QVERIFY(DashboardAggregation::habits(QList<DictationSession>{}).isEmpty());
    }

    void scoreSeriesHasAPointPerUnitWithDictations()
    {
        Rows rows;
        rows.add(at(berlin, 2026, 6, 26, 9), QStringLiteral("um hello there friend"),
                 QStringLiteral("Hello there friend."));
        rows.add(at(berlin, 2026, 6, 26, 17), Dictations::padding(40));
        rows.add(at(berlin, 2026, 6, 29, 9), Dictations::padding(40));
        const DashboardData data = rows.compute(DashboardPeriod::week, berlin, at(berlin, 2026, 6, 30, 12));
        // One point per day that has dictations; empty days get none.
        QCOMPARE(data.scoreSeries.size(), 2);
        QCOMPARE(data.scoreSeries[0].date, at(berlin, 2026, 6, 26));
        // A day's point is the overall score built from just that day's two sessions.
        QCOMPARE(data.scoreSeries[0].score, CommunicationScore::build(rows.rows.mid(0, 2), {}).overall);
        QCOMPARE(data.scoreSeries[1].date, at(berlin, 2026, 6, 29));
        // The headline score is built from every session in the window.
        QCOMPARE(data.commScore, CommunicationScore::build(rows.rows, {}));
    }

    void aDictationFromTheFutureGetsItsOwnBucket()
    {
        Rows rows;
        rows.add(at(berlin, 2026, 7, 3, 9), QStringLiteral("stamped ahead"));
        const DashboardData data = rows.compute(DashboardPeriod::week, berlin, at(berlin, 2026, 6, 30, 12));
        // A row stamped after now still gets its own day bucket after the seven, rather than being
        // dropped.
        QCOMPARE(data.buckets.size(), 8);
        QCOMPARE(data.buckets.last().date, at(berlin, 2026, 7, 3));
        QCOMPARE(data.buckets.last().words, 2);
    }

    void throughTheStore()
    {
        // The store binds the local bounds as UTC text: rows either side of local midnight land right.
        QTemporaryDir dir;
        // A fresh SQLite file inside a QTemporaryDir, which removes it when the test ends.
        SessionStore store(dir.filePath(QStringLiteral("quillet.sqlite")));
        Rows rows;
        // Rows on either side of the local midnight that starts the week, one late tonight, and
        // one long before.
        rows.add(at(kolkata, 2026, 6, 24, 0, 0), QStringLiteral("first of the week um"));
        rows.add(at(kolkata, 2026, 6, 23, 23, 59), QStringLiteral("last of the week before"));
        rows.add(at(kolkata, 2026, 6, 30, 23, 30), QStringLiteral("late tonight"));
        rows.add(at(kolkata, 2026, 2, 1, 8), QStringLiteral("long ago"));
        for (const DictationSession &s : std::as_const(rows.rows))
            store.save(s);
        const QDateTime now = at(kolkata, 2026, 6, 30, 23, 45);
        const DashboardData stored = store.dashboardData(DashboardPeriod::week, Calendar(kolkata), now);
        // current holds the week's first row and tonight's; the previous week holds the row one
        // minute before.
        QCOMPARE(stored.current.sessions, 2);
        QCOMPARE(stored.previous->sessions, 1);
        QCOMPARE(stored.buckets.size(), 7);
        QCOMPARE(stored.buckets.first().words, 5);
        // Only current rows feed the histogram: two words at 23:30, not the previous week's 23:59
        // row.
        QCOMPARE(stored.hourHistogram[23], 2);
        // Three heatmap days: the 120-day reach takes in the previous week's row but not the
        // oldest one.
        QCOMPARE(stored.heatmap.size(), 3);
        QCOMPARE(stored.habits, SessionStore::habits(rows.rows.mid(0, 1)));
        // The stored result equals the in-memory one in every field.
        QCOMPARE(stored, rows.compute(DashboardPeriod::week, kolkata, now));
        // With only a period given, all counts every saved row.
        QCOMPARE(store.dashboardData(DashboardPeriod::all).current.sessions, 4);
    }

    void theCursorAnswersAsTheCalendarDoes_data()
    {
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QDateTime>("from");
        // Both changes of a European year, a +5:30 zone, and a zone whose spring change skips midnight.
        QTest::newRow("Berlin spring") << berlin << at(berlin, 2026, 3, 27);
        QTest::newRow("Berlin autumn") << berlin << at(berlin, 2026, 10, 23);
        QTest::newRow("Kolkata") << kolkata << at(kolkata, 2026, 2, 26);
        QTest::newRow("Santiago") << QTimeZone("America/Santiago") << at(QTimeZone("America/Santiago"), 2026, 9, 4);
    }

    void theCursorAnswersAsTheCalendarDoes()
    {
        QFETCH(QTimeZone, zone);
        QFETCH(QDateTime, from);
        // The cursor is placed at each instant in turn and must agree with the stateless calendar.
        const Calendar calendar(zone);
        CalendarCursor cursor(calendar);
        // Every 7 minutes over four days, then the same instants backwards.
        QList<QDateTime> instants;
        // A seven-minute step does not divide an hour, so instants land at varied minutes within
        // hours and around day changes.
        for (int minutes = 0; minutes < 4 * 24 * 60; minutes += 7)
            instants.append(from.addSecs(qint64(minutes) * 60));
        instants.append(QList<QDateTime>(instants.crbegin(), instants.crend()));
        for (const QDateTime &t : std::as_const(instants)) {
            // place must succeed for every instant, going forwards and backwards.
            QVERIFY(cursor.place(t));
            QCOMPARE(cursor.startOfDay(), calendar.startOfDay(t));
            QCOMPARE(cursor.startOfMonth(), calendar.startOfMonth(t));
            QCOMPARE(cursor.hour(), calendar.hour(t));
        }
    }

    void periodStartsAndRawValues()
    {
        const Calendar calendar(berlin);
        const QDateTime now = at(berlin, 2026, 3, 29, 15);
        QCOMPARE(DashboardPeriods::start(DashboardPeriod::today, calendar, now), at(berlin, 2026, 3, 29));
        // week starts six days before today's midnight, so with today it spans seven local days.
        QCOMPARE(DashboardPeriods::start(DashboardPeriod::week, calendar, now), at(berlin, 2026, 3, 23));
        // month starts 29 days back, giving 30 days with today.
        QCOMPARE(DashboardPeriods::start(DashboardPeriod::month, calendar, now), at(berlin, 2026, 2, 28));
        // year starts at the first of the calendar year, not 365 days back.
        QCOMPARE(DashboardPeriods::start(DashboardPeriod::year, calendar, now), at(berlin, 2026, 1, 1));
        // all has no start and returns an invalid QDateTime.
        QVERIFY(!DashboardPeriods::start(DashboardPeriod::all, calendar, now).isValid());
        // At the very start of a year, the previous year window begins a year earlier.
        QCOMPARE(DashboardPeriods::previousStart(DashboardPeriod::year, calendar, at(berlin, 2026, 1, 1)),
                 at(berlin, 2025, 1, 1));
        for (DashboardPeriod p : DashboardPeriods::allCases())
            QCOMPARE(DashboardPeriods::fromRawValue(DashboardPeriods::rawValue(p)), p);
        // A capitalised name is not accepted.
        QVERIFY(!DashboardPeriods::fromRawValue(QStringLiteral("Week")));
        QCOMPARE(DashboardPeriods::rawValue(DashboardPeriod::all), QStringLiteral("all"));
    }
};

QTEST_GUILESS_MAIN(TestDashboardAggregation)
#include "tst_dashboardaggregation.moc"
