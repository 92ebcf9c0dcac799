/*
 * Checks the wording DashboardData produces for the dashboard: the one insight sentence chosen
 * from the current and previous PeriodStats, the total dictation time, the time saved against
 * typing, and the change badge between two figures. Each check is a data-driven QTest pair. The
 * _data slot fills named columns row by row, and the slot of the same name fetches each row and
 * compares one method's text with the expected string. A default-constructed DashboardData is
 * checked last, so the dashboard reads sensibly before any dictation is stored.
 */
#include "Data/Insights/DashboardData.h"

#include <QTest>

#include <limits>

namespace {

// Builds a PeriodStats with only the four fields the insight rows vary; every other field keeps
// its default.
PeriodStats stats(qint64 sessions, qint64 words, double fillerPer100, double wpmSpread)
{
    PeriodStats s;
    s.sessions = sessions;
    s.words = words;
    s.fillerPer100 = fillerPer100;
    s.wpmSpread = wpmSpread;
    return s;
}

// These sentences are shared by several insight rows and by emptyValue, so each expected text is
// written once.
const QString baseline = QStringLiteral("Quillet is learning your baseline. Keep dictating and insights will follow.");
const QString firstPeriod = QStringLiteral("Your first full period is being measured. Comparisons arrive next period.");
const QString steadier = QStringLiteral("Your pace is becoming steadier from dictation to dictation.");
const QString crept = QStringLiteral("Filler crept up this period. A brief pause instead of um goes a long way.");
const QString steady = QStringLiteral("Steady period. Consistency is what the score rewards most.");

} // namespace

// QTest columns and QFETCH can only carry registered metatypes, so both optional types are
// declared here.
Q_DECLARE_METATYPE(std::optional<PeriodStats>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestDashboardTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void insight_data()
    {
        QTest::addColumn<PeriodStats>("current");
        QTest::addColumn<std::optional<PeriodStats>>("previous");
        QTest::addColumn<QString>("sentence");
        const std::optional<PeriodStats> none;
        // Wraps stats() so a row can give a present previous period in one call; none stands for
        // no previous period at all.
        const auto before = [](qint64 sessions, qint64 words, double filler, double spread) {
            return std::optional<PeriodStats>(stats(sessions, words, filler, spread));
        };
        // A current period of four sessions gives the baseline sentence even though a previous
        // period exists.
        QTest::newRow("four dictations") << stats(4, 5000, 0, 0) << before(10, 100, 4, 20) << baseline;
        QTest::newRow("no previous period") << stats(10, 500, 1, 1) << none << firstPeriod;
        // A previous period of two sessions is treated like no previous period; the later rows use
        // three, which is enough to compare.
        QTest::newRow("two before") << stats(10, 500, 1, 1) << before(2, 500, 4, 20) << firstPeriod;
        // Filler per 100 words falls from 4.0 to 3.0, a drop of one quarter, which reads as 25%.
        QTest::newRow("filler down 25%") << stats(5, 1000, 3.0, 10) << before(3, 1000, 4.0, 10)
                                         << "You are becoming cleaner. Filler is down 25% against the period before.";
        QTest::newRow("no filler now") << stats(5, 1000, 0, 10) << before(3, 1000, 4.0, 10)
                                       << "You are becoming cleaner. Filler is down 100% against the period before.";
        // The row name puts the limit for a drop at 3.4, which is 4.0 times 0.85; 3.5 is not below
        // it and nothing else moved.
        QTest::newRow("3.5 is not below 3.4") << stats(5, 1000, 3.5, 10) << before(3, 1000, 4.0, 10) << steady;
        // The spread halves from 20 to 10 while filler and words stay the same.
        QTest::newRow("pace steadier") << stats(5, 1000, 2, 10) << before(3, 1000, 2, 20) << steadier;
        // A spread that was already 0 cannot go lower, so two equal zeros stay steady.
        QTest::newRow("spread 0 before is never beaten") << stats(5, 1000, 2, 0) << before(3, 1000, 2, 0) << steady;
        // 1200 words is exactly 1000 times 1.2, and that does not count as speaking more.
        QTest::newRow("at the word limit") << stats(5, 1200, 2, 10) << before(3, 1000, 2, 10) << steady;
        // One word over the limit is reported, with the count grouped by thousands.
        QTest::newRow("above the word limit")
            << stats(5, 1201, 2, 10) << before(3, 1000, 2, 10) << "You are speaking more, 1,201 words this period.";
        QTest::newRow("filler crept up") << stats(5, 1000, 5.0, 10) << before(3, 1000, 4.0, 10) << crept;
        // Filler counts as crept up only above 4.0 times 1.2, which is 4.8.
        QTest::newRow("4.8 is not above 4.8") << stats(5, 1000, 4.8, 10) << before(3, 1000, 4.0, 10) << steady;
        // The word rule and the filler rule both hold here, and the word sentence is the one
        // given.
        QTest::newRow("more words wins over filler") << stats(5, 99999, 5.0, 10) << before(3, 1000, 4.0, 10)
                                                     << "You are speaking more, 99,999 words this period.";
    }

    void insight()
    {
        QFETCH(PeriodStats, current);
        QFETCH(std::optional<PeriodStats>, previous);
        QFETCH(QString, sentence);
        DashboardData data;
        data.current = current;
        data.previous = previous;
        QCOMPARE(data.insight(), sentence);
    }

    void totalDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0s";
        QTest::newRow("45 s") << qint64(45000) << "45s";
        // Seconds are cut, not rounded: 59999 ms reads 59s.
        QTest::newRow("59.999 s") << qint64(59999) << "59s";
        QTest::newRow("60 s") << qint64(60000) << "1m 0s";
        QTest::newRow("125 s") << qint64(125000) << "2m 5s";
        QTest::newRow("just under an hour") << qint64(3599999) << "59m 59s";
        // From one hour on, only hours and minutes show. In the next row, 3725000 ms is 1h 2m 5s
        // and reads 1h 2m.
        QTest::newRow("an hour") << qint64(3600000) << "1h 0m";
        QTest::newRow("1h 2m") << qint64(3725000) << "1h 2m";
        // Hours are not folded into days, so 100 hours stay 100h.
        QTest::newRow("many hours") << qint64(100) * 3600000 + 59 * 60000 << "100h 59m";
    }

    void totalDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        DashboardData data;
        data.current.durationMs = ms;
        QCOMPARE(data.totalDurationText(), text);
    }

    void timeSaved_data()
    {
        QTest::addColumn<qint64>("words");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << qint64(0) << "0m";
        // Read together, the rows assume typing at 40 words a minute. Here 40 words take one
        // minute to type against two of speaking, and the negative saving shows as 0m.
        QTest::newRow("speaking took longer") << qint64(40) << qint64(120000) << "0m";
        // 79 words are 1.975 minutes of typing, cut down to 1m.
        QTest::newRow("under a minute") << qint64(79) << qint64(0) << "1m";
        // 4000 words are 100 minutes of typing. Less 30 minutes of speaking, that leaves 70
        // minutes, shown as 1h 10m.
        QTest::newRow("4000 words over 30 minutes") << qint64(4000) << qint64(1800000) << "1h 10m";
        QTest::newRow("exactly an hour") << qint64(2400) << qint64(0) << "1h 0m";
    }

    void timeSaved()
    {
        QFETCH(qint64, words);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        DashboardData data;
        data.current.words = words;
        data.current.durationMs = ms;
        QCOMPARE(data.timeSavedText(), text);
    }

    void delta_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<std::optional<double>>("previous");
        QTest::addColumn<QString>("text"); // empty: no badge
        QTest::newRow("no previous") << 3.0 << std::optional<double>() << "";
        // A previous value of zero or below gives no percentage to measure against, so no badge.
        QTest::newRow("previous 0") << 3.0 << std::optional<double>(0.0) << "";
        QTest::newRow("previous negative") << 3.0 << std::optional<double>(-1.0) << "";
        // (1.2 - 1.5) / 1.5 is -20%, shown as a direction mark and the unsigned percentage.
        QTest::newRow("down 20%") << 1.2 << std::optional<double>(1.5) << "\u25BC 20%";
        QTest::newRow("doubled") << 2.0 << std::optional<double>(1.0) << "\u25B2 100%";
        QTest::newRow("all gone") << 0.0 << std::optional<double>(2.0) << "\u25BC 100%";
        // 5.0 against 5.03 is a change of about 0.6%, under one percent, so it reads level.
        QTest::newRow("less than 1% is level") << 5.0 << std::optional<double>(5.03) << "level";
        QTest::newRow("equal is level") << 5.0 << std::optional<double>(5.0) << "level";
        // A change of exactly 1% already shows its direction.
        QTest::newRow("exactly -1%") << 99.0 << std::optional<double>(100.0) << "\u25BC 1%";
        QTest::newRow("exactly +1%") << 101.0 << std::optional<double>(100.0) << "\u25B2 1%";
        // An infinite current value gives no badge.
        QTest::newRow("infinite current gives no badge")
            << std::numeric_limits<double>::infinity() << std::optional<double>(1.0) << "";
    }

    void delta()
    {
        QFETCH(double, current);
        QFETCH(std::optional<double>, previous);
        QFETCH(QString, text);
        // Each row runs with both lowerIsBetter values and expects the same text, so that flag
        // does not change the wording checked here.
        for (bool lowerIsBetter : {true, false})
            QCOMPARE(DashboardData::deltaText(current, previous, lowerIsBetter).value_or(QString()), text);
    }

    // A default DashboardData must read as the state before any dictation: the baseline insight,
    // zero durations, no previous period, 24 empty hour buckets and a score at level index 1.
    void emptyValue()
    {
        const DashboardData empty;
        QCOMPARE(empty.insight(), baseline);
        QCOMPARE(empty.totalDurationText(), QStringLiteral("0s"));
        QCOMPARE(empty.timeSavedText(), QStringLiteral("0m"));
        QCOMPARE(empty.hourHistogram, QList<qint64>(24, 0));
        QVERIFY(!empty.previous);
        QCOMPARE(empty.commScore.levelIndex(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDashboardTexts)
#include "tst_dashboardtexts.moc"
