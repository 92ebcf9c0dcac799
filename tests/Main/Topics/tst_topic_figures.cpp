/*
 * Tests TopicFigures' widget-free functions with data-driven rows: integer share percentages, bar
 * lengths with a minimum, per-topic totals and selection, colour slots in code-point order, trend
 * bucketing by hour, day or month on a Berlin calendar, the trends note, and related words and
 * sentences. Dates are built by the at helper in a fixed zone so that bucket boundaries do not
 * depend on the machine's zone. The Q_DECLARE_METATYPE lines let QTest carry rows, trend points
 * and bucket units as data columns.
 */
#include "Data/Insights/Calendar.h"
#include "Main/Topics/TopicFigures.h"

#include <QTest>

#include <limits>

using TopicFigures::BucketUnit;
using TopicFigures::Total;
using TopicFigures::TrendPoint;
using TopicRows::Row;

namespace {

// A fixed zone with a daylight-saving change, so bucket starts are local midnights no matter where
// the test runs.
const QTimeZone berlin("Europe/Berlin");

// Every date is in 2026 and, unless a month is given, in March, the month in which Berlin's clocks
// change.
QDateTime at(int day, int hour, int minute, int month = 3)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), berlin);
}

} // namespace

// QTest::addColumn needs these types registered as metatypes before it can hold them.
Q_DECLARE_METATYPE(QList<Row>)
Q_DECLARE_METATYPE(QList<TrendPoint>)
Q_DECLARE_METATYPE(BucketUnit)

// The topics page's figures, without widgets: shares, bars, colours, trend buckets, related words.
class TestTopicFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void share_data()
    {
        QTest::addColumn<qint64>("words");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("share");
        // Divided first, 29/50*100 is 57.99999; multiplied first it is exactly 58.
        QTest::newRow("29 of 50") << qint64(29) << qint64(50) << 58;
        // A third of 100 is 33.33, and the fraction is cut, giving 33.
        QTest::newRow("cut, not rounded") << qint64(1) << qint64(3) << 33;
        QTest::newRow("three of four") << qint64(3) << qint64(4) << 75;
        QTest::newRow("only topic") << qint64(7) << qint64(7) << 100;
        QTest::newRow("no words") << qint64(0) << qint64(1) << 0;
        // A zero total yields 0 rather than a division by zero.
        QTest::newRow("no divisor") << qint64(5) << qint64(0) << 0;
        // Shares above the total are clamped to 100, and negative word counts are clamped to 0.
        QTest::newRow("more than the total") << qint64(9) << qint64(3) << 100;
        QTest::newRow("negative words") << qint64(-4) << qint64(3) << 0;
        // The largest qint64 times 100 would not fit in a qint64; the expected 100 means the
        // result is still clamped.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << qint64(1) << 100;
    }

    void share()
    {
        QFETCH(qint64, words);
        QFETCH(qint64, total);
        QFETCH(int, share);
        QCOMPARE(TopicFigures::share(words, total), share);
    }

    void barAndShareText()
    {
        // A bar is its share of the track, here 3/4 of 200 = 150, with a floor of 8 that also
        // covers a zero total and a track width that is NaN or infinite.
        QCOMPARE(TopicFigures::barLength(3, 4, 200), 150.0);
        QCOMPARE(TopicFigures::barLength(0, 1, 200), 8.0);
        QCOMPARE(TopicFigures::barLength(5, 5, 200), 200.0);
        QCOMPARE(TopicFigures::barLength(5, 0, 200), 8.0);
        QCOMPARE(TopicFigures::barLength(1, 2, std::numeric_limits<double>::quiet_NaN()), 8.0);
        QCOMPARE(TopicFigures::barLength(1, 2, std::numeric_limits<double>::infinity()), 8.0);
        // Words are grouped by the locale, the share never is.
        QCOMPARE(TopicFigures::shareText(1234, 1234), QStringLiteral("1,234 words, 100%"));
        // 29 of 50 gives 58%, as in the share rows above.
        QCOMPARE(TopicFigures::shareText(29, 50), QStringLiteral("29 words, 58%"));
    }

    void totalsAndSelection()
    {
        // Names differing in case are two topics; equal sums come in name order.
        const QList<Row> rows{
            {"Work", 3, {}, 1}, {"work", 5, {}, 2}, {"Idle", 0, {}, 3}, {"Work", 4, {}, 4}, {"Art", 0, {}, 5}};
        const QList<Total> totals = TopicFigures::totals(rows);
        // Work sums 3 + 4 = 7 and work sums 5, so case keeps them apart; the tied zeros sort by
        // name, Art before Idle.
        QCOMPARE(totals, (QList<Total>{{"Work", 7}, {"work", 5}, {"Art", 0}, {"Idle", 0}}));
        QCOMPARE(TopicFigures::rowIdsByTopic(rows).value("Work"), (QList<qint64>{1, 4}));
        // 7 + 5 + 0 + 0 = 12; when the sum is zero, or there are no totals, the result is 1
        // instead.
        QCOMPARE(TopicFigures::totalWords(totals), qint64(12));
        QCOMPARE(TopicFigures::totalWords({{"Idle", 0}}), qint64(1));
        QCOMPARE(TopicFigures::totalWords({}), qint64(1));

        // A name still present is kept; a missing or empty name falls back to the first total;
        // with no totals at all the result is empty.
        QCOMPARE(TopicFigures::selectTopic("work", totals), QStringLiteral("work"));
        QCOMPARE(TopicFigures::selectTopic("Gone", totals), QStringLiteral("Work"));
        QCOMPARE(TopicFigures::selectTopic(QString(), totals), QStringLiteral("Work"));
        QCOMPARE(TopicFigures::selectTopic("Work", {}), QString());
    }

    void colorSlots()
    {
        // Code-point order puts capitals first; the seventh name takes the first colour again.
        const QHash<QString, int> slots = TopicFigures::colorSlots({"b", "A", "C", "a", "D", "E", "F", "A"}, 6);
        QCOMPARE(slots.size(), 7);
        QCOMPARE(slots.value("A"), 0);
        QCOMPARE(slots.value("F"), 4);
        QCOMPARE(slots.value("a"), 5);
        QCOMPARE(slots.value("b"), 0);
    }

    // Names compare by code point: a name that starts above U+FFFF (a surrogate pair in UTF-16)
    // comes after one that starts in U+E000 to U+FFFF, and so takes the later colour.
    void codePointOrder_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const QString privateUse = QString(QChar(0xE000)) + QStringLiteral("notes");
        const QString fullwidth = QString(QChar(0xFF21)) + QStringLiteral("pps"); // FULLWIDTH A
        const QString replacement = QString(QChar(0xFFFD));
        const QString emoji = QString::fromUcs4(U"\U0001F4DA books"); // 📚
        const QString gothic = QString::fromUcs4(U"\U00010330");      // 𐌰
        // U+D7A3 lies just below the surrogate range, so it precedes any character above U+FFFF in
        // both orders.
        const QString hangul = QString(QChar(0xD7A3));                // last syllable below surrogates
        QTest::newRow("private use before emoji") << privateUse << emoji;
        QTest::newRow("fullwidth before emoji") << fullwidth << emoji;
        QTest::newRow("U+FFFD before U+10330") << replacement << gothic;
        QTest::newRow("below surrogates before above them") << hangul << gothic;
        QTest::newRow("two above U+FFFF") << gothic << emoji;
        QTest::newRow("capital before small") << QStringLiteral("Zebra") << QStringLiteral("apple");
        QTest::newRow("prefix first") << QStringLiteral("Plan") << QStringLiteral("Planning");
    }
    void codePointOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Together these three checks require a strict order: first before second, not the
        // reverse, and no name before itself.
        QVERIFY(TopicFigures::codePointLess(first, second));
        QVERIFY(!TopicFigures::codePointLess(second, first));
        QVERIFY(!TopicFigures::codePointLess(first, first));
        // The colours follow the same order, whichever order the names come in.
        const QHash<QString, int> slots = TopicFigures::colorSlots({second, first}, 6);
        QCOMPARE(slots.value(first), 0);
        QCOMPARE(slots.value(second), 1);
    }

    void trendPoints_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<BucketUnit>("unit");
        QTest::addColumn<QList<TrendPoint>>("points");
        // Both rows fall in the 09:00 hour and sum to 3 + 4 = 7.
        QTest::newRow("same hour") << QList<Row>{{"A", 3, at(18, 9, 5), 0}, {"A", 4, at(18, 9, 55), 0}}
                                   << BucketUnit::hour << QList<TrendPoint>{{"A", at(18, 9, 0), 7}};
        // 09:55 and 10:05 straddle an hour boundary, so they form two points.
        QTest::newRow("two hours") << QList<Row>{{"A", 3, at(18, 9, 55), 0}, {"A", 4, at(18, 10, 5), 0}}
                                   << BucketUnit::hour
                                   << QList<TrendPoint>{{"A", at(18, 9, 0), 3}, {"A", at(18, 10, 0), 4}};
        // B's zero-word row still gives a point, and days 3 and 4 get no points at all.
        QTest::newRow("days, with a gap")
            << QList<Row>{{"A", 1, at(2, 8, 0), 0}, {"B", 0, at(2, 23, 59), 0}, {"A", 2, at(5, 0, 0), 0}}
            << BucketUnit::day
            << QList<TrendPoint>{{"A", at(2, 0, 0), 1}, {"B", at(2, 0, 0), 0}, {"A", at(5, 0, 0), 2}};
        // The clocks go forward on 29 March in Berlin; the month still starts at local midnight.
        QTest::newRow("month") << QList<Row>{{"A", 2, at(1, 0, 30), 0},
                                             {"A", 5, at(31, 23, 0), 0},
                                             {"A", 1, at(1, 0, 0, 4), 0}}
                               << BucketUnit::month
                               << QList<TrendPoint>{{"A", at(1, 0, 0), 7}, {"A", at(1, 0, 0, 4), 1}};
        // E is not among the four topics passed to trendPoints, and the undated A row is dropped,
        // which leaves only A's 2 words.
        QTest::newRow("fifth topic and undated left out")
            << QList<Row>{{"E", 9, at(3, 9, 0), 0}, {"A", 1, QDateTime(), 0}, {"A", 2, at(3, 9, 0), 0}}
            << BucketUnit::day << QList<TrendPoint>{{"A", at(3, 0, 0), 2}};
    }

    void trendPoints()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(BucketUnit, unit);
        QFETCH(QList<TrendPoint>, points);
        // Only rows for the four topics listed here are bucketed, by the Berlin calendar.
        const QList<TrendPoint> got = TopicFigures::trendPoints(rows, {"A", "B", "C", "D"}, unit, Calendar(berlin));
        QCOMPARE(got.size(), points.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].topic, points[i].topic);
            // Dates are compared as instants, so two values naming the same moment in different
            // zone forms still match.
            QCOMPARE(got[i].date.toMSecsSinceEpoch(), points[i].date.toMSecsSinceEpoch());
            QCOMPARE(got[i].words, points[i].words);
        }
    }

    void trendsNote()
    {
        // The period picks the bucket unit named in the note: a week counts per day, today per
        // hour, all time per month.
        QCOMPARE(TopicFigures::trendsNote(DashboardPeriod::week, 4), QStringLiteral("Words per day, top 4"));
        QCOMPARE(TopicFigures::trendsNote(DashboardPeriod::today, 2), QStringLiteral("Words per hour, top 2"));
        QCOMPARE(TopicFigures::trendsNote(DashboardPeriod::all, 1), QStringLiteral("Words per month, top 1"));
    }

    void relatedWords_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("words");
        // A word must occur at least twice across the texts to be listed; twice in one text is
        // enough.
        QTest::newRow("nothing repeats") << "Planning" << QStringList{"budget roadmap", "hiring launch"}
                                         << QStringList{};
        QTest::newRow("twice in one dictation")
            << "Planning" << QStringList{"budget and budget"} << QStringList{"budget"};
        // Words of three letters, stop words such as the and because, and the topic's own words in
        // any case are dropped, which leaves only task, seen twice.
        QTest::newRow("short words, stop words, the topic's own words")
            << "Project Planning"
            << QStringList{"The cat ran. Because PROJECT planning: task", "the cat ran because project Planning task"}
            << QStringList{"task"};
        // By the expected result, covid19 counts as covid, giving it two occurrences, and don't
        // leaves nothing long enough to count; naïve, with three, comes first.
        QTest::newRow("letters only") << "X" << QStringList{"don't covid19 naïve", "don't covid naïve naïve"}
                                      << QStringList{"naïve", "covid"};
        // The composed and decomposed spellings count as one word, which is reported in its
        // composed form.
        QTest::newRow("composed and decomposed are one word")
            << "X" << QStringList{QString::fromUtf8("caf\u00e9s"), QString::fromUtf8("cafe\u0301s")}
            << QStringList{QString::fromUtf8("caf\u00e9s")};
        // Only eight words are kept: india and juliet, tied at two with the words before them,
        // fall off after hotel.
        QTest::newRow("eight most frequent")
            << "X"
            << QStringList{"alpha alpha alpha bravo bravo bravo charlie charlie delta delta echo echo foxtrot foxtrot",
                           "golf golf hotel hotel india india juliet juliet"}
            << QStringList{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
    }

    void relatedWords()
    {
        QFETCH(QString, topic);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, words);
        QCOMPARE(TopicFigures::relatedWords(topic, texts), words);
    }

    void relatedSentence()
    {
        // The sentence names at most three words, so launch is left out.
        QCOMPARE(TopicFigures::relatedSentence("Planning", {"budget", "roadmap", "hiring", "launch"}),
                 QStringLiteral("Planning leads this period and often appears with budget, roadmap, hiring."));
        QCOMPARE(TopicFigures::relatedSentence("Planning", {"budget"}),
                 QStringLiteral("Planning leads this period and often appears with budget."));
    }
};

QTEST_GUILESS_MAIN(TestTopicFigures)
#include "tst_topic_figures.moc"
