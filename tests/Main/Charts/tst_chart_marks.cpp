// The value marks of every chart the pages show, read off the real charts over a stored history:
// round steps, labels that read each mark exactly, and a top mark over the largest value.
#include "Main/Charts/BarChart.h"
#include "Main/Charts/TimeSeriesChart.h"
#include "Main/Page/Page.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "support/AxisMarks.h"
#include "support/PageRig.h"

#include <QSet>
#include <QTest>

#include <cmath>

namespace {

/// What one chart shows: its name for messages, its marks and their labels, and its values.
struct Marks
{
    QString chart;
    ChartScale::Axis axis;
    QStringList labels;
    QList<double> values;
};

// Gathers every BarChart and TimeSeriesChart below the page, paired with each chart's axis, labels
// and values.
QList<Marks> marksOf(QWidget &page)
{
    QList<Marks> found;
    for (const BarChart *chart : page.findChildren<BarChart *>())
        found.append({chart->objectName(), chart->axis(), chart->valueLabels(), chart->values()});
    for (const TimeSeriesChart *chart : page.findChildren<TimeSeriesChart *>()) {
        QList<double> values;
        // The points of all of a time-series chart's series go into one list, so the top-mark
        // check covers every series.
        for (const TimeSeriesChart::Series &series : chart->series()) {
            for (const TimeSeriesChart::Point &point : series.points)
                values.append(point.value);
        }
        // A time series takes its axis from its current layout rather than from an axis() call.
        found.append({chart->objectName(), chart->currentLayout().axis, chart->valueLabels(), values});
    }
    return found;
}

} // namespace

class TestChartMarks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyChartOfThePagesMarksRoundValuesExactly_data()
    {
        QTest::addColumn<MainSection>("section");
        QTest::addColumn<int>("charts"); // at least this many with data
        QTest::newRow("dashboard") << MainSection::dashboard << 3;
        QTest::newRow("history") << MainSection::history << 1;
        QTest::newRow("coach") << MainSection::coach << 1;
        QTest::newRow("topics") << MainSection::topics << 1;
    }

    void everyChartOfThePagesMarksRoundValuesExactly()
    {
        QFETCH(MainSection, section);
        QFETCH(int, charts);
        // seedHistory fills the store with past sessions so the charts have data; a count of 0
        // would leave nothing to check.
        PageRig rig;
        QVERIFY(rig.seedHistory() > 0);
        MainWindowState state;
        MainView view(state, rig.context(), nullptr);
        // A fixed window size gives the charts the same space on every run.
        view.resize(1360, 860);
        view.show();
        Page *page = view.page(section);
        // Pages load asynchronously; the test gives the load up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(page->isLoaded(), 20000);
        int withData = 0;
        for (const Marks &marks : marksOf(*page)) {
            const QString where = marks.chart + QStringLiteral(": ") + marks.labels.join(u' ');
            // At least two ticks are needed for a step to exist.
            QVERIFY2(marks.axis.ticks.size() >= 2, qPrintable(where));
            QCOMPARE(marks.labels.size(), marks.axis.ticks.size());
            // Duplicate labels, such as two marks both shown as "1k", fail here.
            QVERIFY2(QSet<QString>(marks.labels.cbegin(), marks.labels.cend()).size() == marks.labels.size(),
                     qPrintable(where));
            // The step comes from the first two ticks and must be a round value by AxisMarks'
            // rule.
            const double step = marks.axis.ticks[1] - marks.axis.ticks[0];
            QVERIFY2(AxisMarks::isRoundStep(step), qPrintable(where));
            for (qsizetype i = 0; i < marks.labels.size(); ++i) {
                // A label must read back to its tick within a relative 1e-12, e.g. tick 2500
                // allows 2.5e-9; for ticks below 1 the bound is 1e-12 absolute.
                QVERIFY2(std::abs(AxisMarks::readBack(marks.labels[i]) - marks.axis.ticks[i])
                             <= 1e-12 * std::max(1.0, std::abs(marks.axis.ticks[i])),
                         qPrintable(where));
                if (i > 0)
                    QVERIFY2(std::abs(marks.axis.ticks[i] - marks.axis.ticks[i - 1] - step) < 1e-9 * step,
                             qPrintable(where));
            }
            bool wholeNumbers = true;
            for (const double value : marks.values) {
                // The top mark must be at least as large as every value the chart shows.
                QVERIFY2(value <= marks.axis.ticks.last(), qPrintable(where + u' ' + QString::number(value)));
                wholeNumbers = wholeNumbers && std::floor(value) == value;
            }
            // When all values are whole numbers, such as counts, a step below 1 would give
            // fractional marks and fails.
            if (wholeNumbers)
                QVERIFY2(step >= 1, qPrintable(where));
            if (!marks.values.isEmpty())
                ++withData;
        }
        // Pages with fewer charts holding data than the row's figure fail, which catches charts
        // left empty by the seeded history.
        QVERIFY2(withData >= charts, qPrintable(QString::number(withData)));
    }
};

QTEST_MAIN(TestChartMarks)
#include "tst_chart_marks.moc"
