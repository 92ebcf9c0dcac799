// The automatic marks of every chart's value axis: round steps that cover the data, and labels
// that read each mark's value exactly.
#include "Main/Charts/ChartScale.h"
#include "support/AxisMarks.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Relative comparison: a and b match when they differ by at most 1e-9 of the larger magnitude,
// with a floor of 1 so that values near zero get an absolute 1e-9. For example, near(1e12, 1e12 +
// 500) holds because 500 <= 1000.
bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

/// Checks what every axis owes its chart, whatever the data: marks evenly spaced by a round
/// step, from the lowest to the highest, covering every finite value, whole marks for whole
/// numbers, and labels that are distinct and read back as their marks.
void checkAxis(const ChartScale::Axis &axis, const QList<double> &values, int targetTicks, bool fixedRange = false)
{
    // There must be at least two marks, because the step below is read from the gap between the
    // first two.
    QVERIFY(axis.ticks.size() >= 2);
    for (const double tick : axis.ticks)
        QVERIFY(std::isfinite(tick));
    // A fixed range is imposed from outside, and its ends need not be marks (3 to 97 has marks
    // only from 20 to 80). So only an automatic axis must start and end on a mark.
    if (!fixedRange) {
        QCOMPARE(axis.ticks.first(), axis.lower);
        QCOMPARE(axis.ticks.last(), axis.upper);
    }
    // The number of intervals may not exceed the target, but two are always allowed whatever the
    // target. With a target of 5, "words" reaches 0 to 50: six marks and five intervals.
    QVERIFY(axis.ticks.size() - 1 <= std::max(2, targetTicks));
    // The step comes from the first gap. Every later gap is compared with near() rather than ==,
    // because marks built by repeated addition can differ from it in the last bits.
    const double step = axis.ticks[1] - axis.ticks[0];
    // The step is printed with 17 significant digits, so a step a hair off a round number shows
    // its stray digits.
    QVERIFY2(AxisMarks::isRoundStep(step), qPrintable(QString::number(step, 'g', 17)));
    for (qsizetype i = 1; i < axis.ticks.size(); ++i)
        QVERIFY(near(axis.ticks[i] - axis.ticks[i - 1], step));
    // Starts true and turns false at the first finite fraction. Non-finite values are skipped
    // first, since floor(inf) == inf would count an infinity as whole and no axis can cover it. An
    // empty list stays whole, so "empty" must get a step of at least 1.
    bool wholeNumbers = true;
    for (const double value : values) {
        if (!std::isfinite(value))
            continue;
        wholeNumbers = wholeNumbers && std::floor(value) == value;
        if (!fixedRange) {
            QVERIFY2(value >= axis.lower && value <= axis.upper, qPrintable(QString::number(value, 'g', 17)));
        }
    }
    // Checked only for an automatic axis: whole data such as {0, 1, 0} must give 0 and 1, not 0,
    // 0.5 and 1.
    if (wholeNumbers && !fixedRange)
        QVERIFY2(step >= 1, "whole numbers got fractional marks");

    const QStringList labels = ChartScale::labels(axis);
    QCOMPARE(labels.size(), axis.ticks.size());
    // A set of the labels as large as the list means no two marks print alike, as would happen if
    // 1000 and 1500 both showed as "1k".
    QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Rejects a label such as "-0" or "-0k" coming from a mark that is negative zero or a tiny
        // negative rounding error, while "-0.5" passes.
        QVERIFY2(!labels[i].startsWith(QLatin1String("-0")) || labels[i].startsWith(QLatin1String("-0.")),
                 qPrintable(labels[i]));
        // Each label must stand for its own mark within a relative 1e-12 (absolute for marks under
        // 1 in size). So "1.5k" passes only if AxisMarks::readBack turns it into 1500.
        QVERIFY2(std::abs(AxisMarks::readBack(labels[i]) - axis.ticks[i])
                     <= 1e-12 * std::max(1.0, std::abs(axis.ticks[i])),
                 qPrintable(labels[i] + QStringLiteral(" for ") + QString::number(axis.ticks[i], 'g', 17)));
    }
}

} // namespace

// Three table-driven checks of ChartScale: exact labels for chosen data through axis(), the
// general checkAxis rules over a grid of ranges, zero settings and targets, and marks inside a
// range given to within().
class TestChartScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Columns: the data, whether zero must be on the axis, the target passed to ChartScale::axis
    // (an upper bound on the intervals, as checkAxis enforces), and the labels expected.
    void automaticMarks_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("includeZero");
        QTest::addColumn<int>("targetTicks");
        QTest::addColumn<QStringList>("labels");

        // Non-finite values for the last row, which the axis and checkAxis both leave out.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // The dashboard's filler chart (four steps) and the history's trend (three).
        QTest::newRow("filler under one") << QList<double>{0.3, 0.9, 0.45} << true << 4 << QStringList{"0", "0.5", "1"};
        QTest::newRow("filler trend") << QList<double>{1.2, 6.3, 2.8} << true << 3 << QStringList{"0", "5", "10"};
        QTest::newRow("filler of a few words")
            << QList<double>{2.3, 0.8} << true << 5 << QStringList{"0", "0.5", "1", "1.5", "2", "2.5"};
        QTest::newRow("a quarter") << QList<double>{0.25} << true << 5
                                   << QStringList{"0", "0.05", "0.1", "0.15", "0.2", "0.25"};
        QTest::newRow("hundredths") << QList<double>{0.012, 0.034} << true << 4
                                    << QStringList{"0", "0.01", "0.02", "0.03", "0.04"};
        // In doubles, 0.1 + 0.2 is a little above 0.3, so a top mark of 0.3 would not cover it and
        // the axis must reach 0.4.
        QTest::newRow("a sum a hair above a mark")
            << QList<double>{0.1 + 0.2} << true << 4 << QStringList{"0", "0.1", "0.2", "0.3", "0.4"};
        // Counts: words and dictations per bucket, words per hour.
        QTest::newRow("one dictation") << QList<double>{0, 1, 0} << true << 5 << QStringList{"0", "1"};
        QTest::newRow("three dictations") << QList<double>{1, 3, 0} << true << 5 << QStringList{"0", "1", "2", "3"};
        QTest::newRow("words") << QList<double>{3, 17, 42} << true << 5
                               << QStringList{"0", "10", "20", "30", "40", "50"};
        QTest::newRow("thousands of words")
            << QList<double>{1234, 5678} << true << 5 << QStringList{"0", "2k", "4k", "6k"};
        QTest::newRow("a thousand and a half")
            << QList<double>{1400} << true << 5 << QStringList{"0", "500", "1k", "1.5k"};
        QTest::newRow("millions of words")
            << QList<double>{2.4e6} << true << 5 << QStringList{"0", "500k", "1M", "1.5M", "2M", "2.5M"};
        // Nothing, nought and one value.
        QTest::newRow("empty") << QList<double>{} << true << 4 << QStringList{"0", "1"};
        // Neither no data nor only zeros gives a span, yet the axis still runs from 0 to 1 rather
        // than collapsing to a single mark.
        QTest::newRow("all zero") << QList<double>{0, 0} << true << 4 << QStringList{"0", "1"};
        // Without zero, a single value still gets a span around it: 70 sits in the middle of 60 to
        // 80.
        QTest::newRow("one value away from zero")
            << QList<double>{70} << false << 5 << QStringList{"60", "65", "70", "75", "80"};
        // Here the axis reaches below zero even though zero need not be included, and the marks
        // stay in half-unit steps.
        QTest::newRow("one fraction away from zero")
            << QList<double>{0.35} << false << 5 << QStringList{"-1", "-0.5", "0", "0.5", "1", "1.5"};
        QTest::newRow("away from zero") << QList<double>{61, 78} << false << 5
                                        << QStringList{"60", "65", "70", "75", "80"};
        // The lowest mark, -15, lies below the lowest value, -12, and zero falls on a mark.
        QTest::newRow("below zero") << QList<double>{-12, 4} << true << 5 << QStringList{"-15", "-10", "-5", "0", "5"};
        // Only 8 is finite, so it alone sets the range: 0 to 8 in steps of 2.
        QTest::newRow("not finite skipped")
            << QList<double>{nan, 8, inf, -inf} << true << 5 << QStringList{"0", "2", "4", "6", "8"};
    }

    // Exact labels are compared first, then checkAxis runs, so a row whose labels match but whose
    // marks break a general rule still fails.
    void automaticMarks()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, includeZero);
        QFETCH(int, targetTicks);
        QFETCH(QStringList, labels);
        const ChartScale::Axis axis = ChartScale::axis(values, includeZero, targetTicks);
        QCOMPARE(ChartScale::labels(axis), labels);
        checkAxis(axis, values, targetTicks);
    }

    // Whatever the data, a usable axis comes out: round, covering, never NaN.
    void everyRangeGetsAUsableAxis_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("tiny") << 1e-7 << 3e-7;
        QTest::newRow("large") << 0.0 << 7.3e11;
        // 1e9 + 3 is exact in a double: a span of 3 beside a magnitude of a billion, where the
        // marks must stay distinct and exact.
        QTest::newRow("far from zero, narrow") << 1e9 << 1e9 + 3;
        QTest::newRow("rates near one hundred") << 97.25 << 99.75;
        // Neither third is exact in binary, so no round mark falls on either end.
        QTest::newRow("thirds") << 1.0 / 3 << 2.0 / 3;
        QTest::newRow("both signs") << -0.07 << 0.013;
    }

    void everyRangeGetsAUsableAxis()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        // Each row is tried with and without zero and with targets 3, 4 and 5, giving six axes per
        // range.
        for (const bool includeZero : {true, false}) {
            for (const int targetTicks : {3, 4, 5}) {
                // The values between the ends too, so a mark landing a hair off one shows.
                QList<double> values{low, high};
                // Nine interior values at low + (high - low) * i / 10. For 97.25 to 99.75 they run
                // 97.5, 97.75, and so on up to 99.5.
                for (int i = 1; i < 10; ++i)
                    values.append(low + (high - low) * i / 10);
                checkAxis(ChartScale::axis(values, includeZero, targetTicks), values, targetTicks);
                // A failed QVERIFY returns only from checkAxis, so the loops go on. The failure
                // flag then stays set, so the first warning printed names the combination that
                // failed.
                if (QTest::currentTestFailed())
                    qWarning("includeZero %d, targetTicks %d", includeZero, targetTicks);
            }
        }
    }

    // A range the chart holds whatever its values: the score's 0 to 100.
    void marksWithinAFixedRange_data()
    {
        // Columns: the range the axis must keep, the target, and the labels of the marks.
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<int>("targetTicks");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("score") << 0.0 << 100.0 << 5 << QStringList{"0", "20", "40", "60", "80", "100"};
        QTest::newRow("score, fewer marks") << 0.0 << 100.0 << 4 << QStringList{"0", "50", "100"};
        // The marks are round multiples inside the range; neither 3 nor 97 is a mark.
        QTest::newRow("ends between marks") << 3.0 << 97.0 << 5 << QStringList{"20", "40", "60", "80"};
        QTest::newRow("around zero") << -1.0 << 1.0 << 5 << QStringList{"-1", "-0.5", "0", "0.5", "1"};
    }

    void marksWithinAFixedRange()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(int, targetTicks);
        QFETCH(QStringList, labels);
        const ChartScale::Axis axis = ChartScale::within(lower, upper, targetTicks);
        // within() keeps the given ends exactly instead of widening them to round marks.
        QCOMPARE(axis.lower, lower);
        QCOMPARE(axis.upper, upper);
        QCOMPARE(ChartScale::labels(axis), labels);
        // With no values and fixedRange set, checkAxis skips the end, coverage and whole-number
        // rules and checks only the marks and labels.
        checkAxis(axis, {}, targetTicks, true);
        // Every mark lies in the closed range.
        for (const double tick : axis.ticks)
            QVERIFY(tick >= lower && tick <= upper);
    }
};

// Runs without a GUI application, since nothing here draws.
QTEST_GUILESS_MAIN(TestChartScale)
#include "tst_chart_scale.moc"
