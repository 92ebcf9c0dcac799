/*
 * Checks the dashboard's number-to-text and number-to-geometry rules by calling the static
 * functions of DashboardFigures, HeatmapLayout and ChartGeometry directly, with no widgets built.
 * Data-driven slots pair a `_data` table with a slot that fetches each row and compares one call's
 * result against the expected chip, label, opacity or grid. The other slots make a few direct
 * comparisons, each on a case chosen to sit on a boundary. The shared NaN and infinity constants
 * feed rows where broken input must end in no chip, a "0" text or a minimum width rather than a
 * "nan" figure.
 */
#include "Data/Insights/InsightNumbers.h"
#include "Main/Charts/ChartGeometry.h"
#include "Main/Charts/HeatmapLayout.h"
#include "Main/Dashboard/DashboardFigures.h"

#include <QTest>

#include <limits>

using DashboardFigures::Change;

namespace {
// Quiet NaN and infinity are shared by every row that checks how a figure degrades on non-finite
// input.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
} // namespace

// The dashboard's display arithmetic and chart geometry, without widgets.
class TestDashboardFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tileTrend_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<std::optional<double>>("previous");
        QTest::addColumn<QString>("text"); // empty: no chip
        QTest::addColumn<bool>("up");
        // The change is (current − previous) / previous, cut toward zero: 112.9 against 100 is
        // +12.9% and reads "↑ 12%", and 62.2 is −37.8% and reads "↓ 37%", not 38.
        QTest::newRow("rise cut toward zero") << 112.9 << std::optional<double>(100) << "↑ 12%" << true;
        QTest::newRow("fall cut toward zero") << 62.2 << std::optional<double>(100) << "↓ 37%" << false;
        // 100.9 against 100 is a 0.9% change, so no chip is shown, while exactly 1% in the next
        // row already earns one.
        QTest::newRow("under one percent") << 100.9 << std::optional<double>(100) << "" << false;
        QTest::newRow("exactly one percent") << 101.0 << std::optional<double>(100) << "↑ 1%" << true;
        QTest::newRow("down to nothing") << 0.0 << std::optional<double>(10) << "↓ 100%" << false;
        // Rows from here on have no meaningful ratio: a zero, missing or NaN previous value, a
        // negative current value, or 1e300 / 1e-300, which overflows a double to infinity; each
        // must yield no chip.
        QTest::newRow("previous zero") << 50.0 << std::optional<double>(0) << "" << false;
        QTest::newRow("no previous") << 50.0 << std::optional<double>() << "" << false;
        QTest::newRow("current not a number") << notANumber << std::optional<double>(10) << "" << false;
        QTest::newRow("previous not a number") << 10.0 << std::optional<double>(notANumber) << "" << false;
        QTest::newRow("current negative") << -5.0 << std::optional<double>(10) << "" << false;
        QTest::newRow("huge rise") << 1e300 << std::optional<double>(1e-300) << "" << false;
    }
    void tileTrend()
    {
        QFETCH(double, current);
        QFETCH(std::optional<double>, previous);
        QFETCH(QString, text);
        QFETCH(bool, up);
        const std::optional<Change> chip = DashboardFigures::tileTrend(current, previous);
        // A chip exists exactly when the row gives text; `text` and `up` are compared only when it
        // does.
        QCOMPARE(chip.has_value(), !text.isEmpty());
        if (chip) {
            QCOMPARE(chip->text, text);
            QCOMPARE(chip->up, up);
        }
    }

    void scoreTrend()
    {
        // Score trends are plain point differences, not percentages: 75 against 78 reads "↓ 3"; an
        // equal score or a missing previous score gives no chip.
        QCOMPARE(DashboardFigures::scoreTrend(75, 78), (Change{false, QStringLiteral("↓ 3")}));
        QCOMPARE(DashboardFigures::scoreTrend(82, 78), (Change{true, QStringLiteral("↑ 4")}));
        QVERIFY(!DashboardFigures::scoreTrend(78, 78));
        QVERIFY(!DashboardFigures::scoreTrend(78, std::nullopt));
    }

    void texts()
    {
        QCOMPARE(InsightNumbers::grouped(12345), QStringLiteral("12,345"));
        // wholeText truncates (139.9 gives "139") and never inserts thousands separators, unlike
        // InsightNumbers::grouped; NaN and infinity both read "0".
        QCOMPARE(DashboardFigures::wholeText(139.9), QStringLiteral("139"));
        QCOMPARE(DashboardFigures::wholeText(12345.6), QStringLiteral("12345")); // never grouped
        QCOMPARE(DashboardFigures::wholeText(notANumber), QStringLiteral("0"));
        QCOMPARE(DashboardFigures::wholeText(infinity), QStringLiteral("0"));
        QCOMPARE(DashboardFigures::oneDecimalText(0), QStringLiteral("0.0"));
        QCOMPARE(DashboardFigures::oneDecimalText(notANumber), QStringLiteral("0.0"));
        // The caption rounds the score and shows the weight as a whole percent: 1.2 / 6.3 ≈ 0.190
        // gives 19%, 72.5 rounds to 73, and 0.8 / 6.3 ≈ 0.127 gives 13%.
        QCOMPARE(DashboardFigures::scoreRowCaption(72, 100, 1.2 / 6.3), QStringLiteral("72 of 100, weighs 19%"));
        QCOMPARE(DashboardFigures::scoreRowCaption(72.5, 100, 0.8 / 6.3), QStringLiteral("73 of 100, weighs 13%"));
        QCOMPARE(DashboardFigures::heatTooltip(QDate(2026, 3, 8), 420), QStringLiteral("Mar 8, 2026, 420 words"));
        QCOMPARE(DashboardFigures::periodLabel(DashboardPeriod::month), QStringLiteral("30D"));
        QCOMPARE(DashboardFigures::chartMetricFromRawValue(QStringLiteral("Dictations")), ChartMetric::dictations);
        // The raw value is matched case-sensitively, so lower-case "dictations" maps to no metric.
        QVERIFY(!DashboardFigures::chartMetricFromRawValue(QStringLiteral("dictations")));
    }

    // The activity chart's labels and tooltips: a month of a chart that spans years names its
    // year in full, so it cannot be taken for a day.
    void unitLabels_data()
    {
        QTest::addColumn<DashboardFigures::TimeUnit>("unit");
        QTest::addColumn<bool>("withYear");
        QTest::addColumn<QString>("label");
        using Unit = DashboardFigures::TimeUnit;
        QTest::newRow("hour") << Unit::hour << false << "9 AM";
        QTest::newRow("day") << Unit::day << false << "Oct 25";
        QTest::newRow("month of one year") << Unit::month << false << "Oct";
        QTest::newRow("month across years") << Unit::month << true << "Oct 2025";
    }
    void unitLabels()
    {
        QFETCH(DashboardFigures::TimeUnit, unit);
        QFETCH(bool, withYear);
        QFETCH(QString, label);
        // Every row labels the same instant, 25 October 2025 at 09:00, so only the unit and the
        // year flag change the text.
        const QDateTime at(QDate(2025, 10, 25), QTime(9, 0));
        QCOMPARE(DashboardFigures::unitLabel(at, unit, withYear), label);
    }

    void heatOpacity_data()
    {
        QTest::addColumn<qint64>("words");
        QTest::addColumn<qint64>("peak");
        QTest::addColumn<double>("opacity");
        // Rows sit on the quarter boundaries of words / peak: the peak gives 1.0, 75% gives 0.8,
        // 50% gives 0.55, and both 25% and 1% give 0.3, so any day with words is visible. Zero
        // words give 0, and a zero peak gives full opacity instead of dividing by zero.
        QTest::newRow("the peak") << qint64(80) << qint64(80) << 1.0;
        QTest::newRow("exactly three quarters") << qint64(75) << qint64(100) << 0.8;
        QTest::newRow("exactly half") << qint64(50) << qint64(100) << 0.55;
        QTest::newRow("exactly a quarter") << qint64(25) << qint64(100) << 0.3;
        QTest::newRow("a little") << qint64(1) << qint64(100) << 0.3;
        QTest::newRow("nothing") << qint64(0) << qint64(100) << 0.0;
        QTest::newRow("no peak") << qint64(3) << qint64(0) << 1.0;
    }
    void heatOpacity()
    {
        QFETCH(qint64, words);
        QFETCH(qint64, peak);
        QFETCH(double, opacity);
        QCOMPARE(DashboardFigures::heatOpacity(words, peak), opacity);
    }

    // A proportion of nothing is the minimum, never NaN: the applications card's top count can be 0.
    void barWidthAndShares()
    {
        // barWidth scales value / maximum onto the full width and never goes below the given
        // minimum: 50 of 100 over 200 gives 100, and 1 of 1000 gives 0.2, which is raised to 5. A
        // zero maximum or NaN in any argument gives the minimum.
        QCOMPARE(DashboardFigures::barWidth(200, 0, 0, 6), 6.0);
        QCOMPARE(DashboardFigures::barWidth(200, 50, 100, 6), 100.0);
        QCOMPARE(DashboardFigures::barWidth(200, 100, 100, 6), 200.0);
        QCOMPARE(DashboardFigures::barWidth(200, 1, 1000, 5), 5.0);
        QCOMPARE(DashboardFigures::barWidth(200, notANumber, 100, 6), 6.0);
        QCOMPARE(DashboardFigures::barWidth(200, 10, notANumber, 6), 6.0);
        QCOMPARE(DashboardFigures::barWidth(notANumber, 10, 20, 6), 6.0);
        // Shares are whole percents: 1 of 3 gives 33, 1 of 1000 gives 0, and a zero total gives 0
        // rather than a division by zero.
        QCOMPARE(DashboardFigures::sharePercent(1, 3), 33);
        QCOMPARE(DashboardFigures::sharePercent(5, 5), 100);
        QCOMPARE(DashboardFigures::sharePercent(1, 1000), 0);
        QCOMPARE(DashboardFigures::sharePercent(1, 0), 0);
    }

    void series()
    {
        // Three buckets: the first has every figure, the second only speaking time, the third
        // sessions and speed but no raw words.
        QList<ActivityBucket> buckets(3);
        buckets[0].words = 10;
        buckets[0].sessions = 1;
        buckets[0].fillerCount = 2;
        buckets[0].rawWords = 40;
        buckets[0].wpmSum = 300;
        buckets[0].wpmCount = 2;
        buckets[1].durationMs = 90000;
        buckets[2].sessions = 2;
        buckets[2].words = 7;
        buckets[2].wpmSum = 120;
        buckets[2].wpmCount = 1;
        QCOMPARE(DashboardFigures::barValues(buckets, ChartMetric::words), (QList<double>{10, 0, 7}));
        QCOMPARE(DashboardFigures::barValues(buckets, ChartMetric::dictations), (QList<double>{1, 0, 2}));
        // Minutes come from durationMs: 90000 ms is 1.5 minutes.
        QCOMPARE(DashboardFigures::minutesSpark(buckets), (QList<double>{0, 1.5, 0}));
        // Buckets without timed speech leave no gap: they are skipped.
        QCOMPARE(DashboardFigures::wpmSpark(buckets), (QList<double>{150, 120}));
        const QList<DashboardFigures::FillerPoint> filler = DashboardFigures::fillerPoints(buckets);
        QCOMPARE(filler.size(), 2); // the bucket without dictations is left out
        // The rate is fillers per hundred raw words: 2 fillers in 40 words gives 5.0.
        QCOMPARE(filler[0].rate, 5.0);
        QCOMPARE(filler[1].rate, 0.0); // dictations without raw words plot 0
        // All-zero hours give −1; when hours 9 and 14 tie at 40, the earlier hour, 9, wins.
        QCOMPARE(DashboardFigures::peakHour(QList<qint64>(24, 0)), -1);
        QList<qint64> hours(24, 0);
        hours[9] = 40;
        hours[14] = 40;
        QCOMPARE(DashboardFigures::peakHour(hours), 9);
    }

    // Always 18 weeks of 7 for 120 days: 120 drawn, 6 blank between the first week's start and the
    // window's first day, and after today.
    void heatmapGrid_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("firstDay");
        QTest::newRow("Wednesday, weeks from Sunday") << QDate(2026, 3, 18) << int(Qt::Sunday);
        QTest::newRow("Wednesday, weeks from Monday") << QDate(2026, 3, 18) << int(Qt::Monday);
        QTest::newRow("Sunday, weeks from Sunday") << QDate(2026, 3, 8) << int(Qt::Sunday);
        QTest::newRow("Saturday, weeks from Sunday") << QDate(2026, 3, 14) << int(Qt::Sunday);
        QTest::newRow("over a year end") << QDate(2027, 1, 2) << int(Qt::Monday);
    }
    void heatmapGrid()
    {
        QFETCH(QDate, today);
        QFETCH(int, firstDay);
        const HeatmapLayout::Grid grid = HeatmapLayout::grid(today, Qt::DayOfWeek(firstDay));
        QCOMPARE(grid.weekStarts.size(), 18);
        // The window is the 120 days ending today, so it starts 119 days back.
        QCOMPARE(grid.windowStart, today.addDays(-119));
        int drawn = 0;
        QDate previous;
        for (int column = 0; column < 18; ++column) {
            QCOMPARE(grid.weekStarts[column].dayOfWeek(), firstDay);
            for (int row = 0; row < 7; ++row) {
                // Walking column by column and row by row must step one day at a time, so columns
                // are weeks and rows are consecutive days.
                const QDate day = grid.day(column, row);
                if (previous.isValid())
                    QCOMPARE(previous.daysTo(day), 1);
                previous = day;
                drawn += grid.drawn(day) ? 1 : 0;
            }
        }
        // Exactly 120 cells are drawn; blank cells before the window and after today are not
        // counted.
        QCOMPARE(drawn, 120);
        QVERIFY(grid.drawn(today));
        QVERIFY(!grid.drawn(today.addDays(1)));
    }

    void bars()
    {
        const ChartScale::Axis axis{0, 100, {0, 50, 100}};
        // The 400-pixel width splits into four 100-pixel slots, and the 0.55 fraction gives
        // 55-pixel bars centred at 50. On the 0–100 axis over 200 pixels, a value of 100 reaches
        // the top (0), and 50 stops at 100.
        const QList<QRectF> rects = ChartGeometry::bars({100, 50, 0, notANumber}, QRectF(0, 0, 400, 200), 0.55, axis);
        QCOMPARE(rects.size(), 4);
        QCOMPARE(rects[0].width(), 55.0);
        QCOMPARE(rects[0].center().x(), 50.0);
        QCOMPARE(rects[0].top(), 0.0);
        QCOMPARE(rects[0].bottom(), 200.0);
        QCOMPARE(rects[1].top(), 100.0);
        QCOMPARE(rects[2].height(), 0.0);
        QCOMPARE(rects[3].height(), 0.0); // not a number stands as an empty bar
        // A zero-width area yields no bars at all.
        QVERIFY(ChartGeometry::bars({1, 2}, QRectF(0, 0, 0, 100), 0.5, axis).isEmpty());
        // One point of a line sits in the middle of a flat time range.
        const QList<QPointF> points = ChartGeometry::linePoints({5}, {50}, 5, 5, axis, QRectF(0, 0, 100, 100));
        QCOMPARE(points, (QList<QPointF>{{50, 50}}));
        // Twenty-four items with at most six labels gives every fourth index; with three items,
        // each is labelled.
        QCOMPARE(ChartGeometry::labelIndices(24, 6), (QList<int>{0, 4, 8, 12, 16, 20}));
        QCOMPARE(ChartGeometry::labelIndices(3, 6), (QList<int>{0, 1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestDashboardFigures)
#include "Data/Insights/InsightNumbers.h"
#include "tst_dashboard_figures.moc"
