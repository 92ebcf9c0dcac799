// The one chart of values over time, as a user meets it: its dots' tooltips show their text, and
// it draws in the colours of its window, light or dark.
#include "App/Style/Theme.h"
#include "Main/Charts/TimeSeriesChart.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <QToolTip>

namespace {

// Midnight in UTC on the given day of the test's month.
QDateTime day(int d)
{
    return QDateTime(QDate(2026, 3, d), QTime(0, 0), QTimeZone::utc());
}

/// A chart of two topics over four days, shown at a fixed size.
struct Shown
{
    TimeSeriesChart chart{{2, 8, 0, 4}};

    // A UTC calendar, so each day() date falls in its own day bucket.
    Shown()
    {
        chart.setCalendar(Calendar(QTimeZone::utc()));
        const QColor purple = Theme::topicPalette().at(0);
        const QColor green = Theme::topicPalette().at(1);
        chart.setSeries({{QStringLiteral("Planning"),
                          DynamicColor{purple, purple},
                          {{day(12), 40, QStringLiteral("When: Mar 12, 2026\nWords: 40\nTopic: Planning")},
                           {day(15), 10, QStringLiteral("When: Mar 15, 2026\nWords: 10\nTopic: Planning")}}},
                         {QStringLiteral("Travel"),
                          DynamicColor{green, green},
                          {{day(13), 25, QStringLiteral("When: Mar 13, 2026\nWords: 25\nTopic: Travel")}}}},
                        TimeSeriesGeometry::Unit::day);
        // A fixed size, so the positions of the dots do not depend on the platform's default. The
        // chart is shown so it can be exposed and receive tooltip events.
        chart.resize(420, 200);
        chart.show();
    }

    // Finds the dot by its point's index in its series, using the chart's current layout, in
    // widget coordinates. Returns (0, 0) when there is no such point.
    QPoint dot(int series, int index) const
    {
        const TimeSeriesGeometry::Layout layout = chart.currentLayout();
        for (const TimeSeriesGeometry::Placed &p : layout.series.value(series)) {
            if (p.index == index)
                return p.at.toPoint();
        }
        return {};
    }

    // Sends the same ToolTip help event Qt sends when the mouse rests, with local and global
    // positions, so the chart's event handling runs without moving the real cursor.
    void hover(const QPoint &at)
    {
        QHelpEvent help(QEvent::ToolTip, at, chart.mapToGlobal(at));
        QApplication::sendEvent(&chart, &help);
    }
};

// The visible tooltip window, found by Qt's internal QTipLabel class name; null when none is
// shown.
QWidget *tipLabel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    }
    return nullptr;
}

// Sets only the window colour and its text colour. The canvas colour is resolved for the requested
// appearance.
QPalette windowPalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, Theme::canvas().resolve(dark));
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return palette;
}

} // namespace

class TestTimeSeriesChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Columns: the series, the point's index in it, an offset from the dot's centre, and the
    // tooltip expected.
    void hoveredDotShowsItsText_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("nudge");
        QTest::addColumn<QString>("text");
        QTest::newRow("on the dot") << 0 << 1 << QPoint(0, 0)
                                    << QStringLiteral("When: Mar 15, 2026\nWords: 10\nTopic: Planning");
        // Three pixels right and two up still counts as hovering the dot.
        QTest::newRow("near the dot") << 1 << 0 << QPoint(3, -2)
                                      << QStringLiteral("When: Mar 13, 2026\nWords: 25\nTopic: Travel");
    }

    void hoveredDotShowsItsText()
    {
        QFETCH(int, series);
        QFETCH(int, index);
        QFETCH(QPoint, nudge);
        QFETCH(QString, text);
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.chart));
        const QPoint at = shown.dot(series, index) + nudge;
        // Checks the lookup directly first, then the same text through a real event.
        QCOMPARE(shown.chart.toolTipAt(at), text);
        shown.hover(at);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);
        // The tip is readable: its text is drawn in a colour of its own on its background, not a
        // box of one colour.
        QWidget *tip = tipLabel();
        QVERIFY(tip);
        const QImage image = tip->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        }
        // Antialiased text over a background yields many distinct pixel colours, while a plain box
        // would give only a few.
        QVERIFY2(colours.size() > 4, qPrintable(QString::number(colours.size())));

        // Away from every dot there is nothing to show.
        const QPoint empty(shown.chart.plotArea().left() + 2, shown.chart.plotArea().top() + 2);
        QCOMPARE(shown.chart.toolTipAt(empty), QString());
        shown.hover(empty);
        // Hovering where there is no dot must hide the tip shown before.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void followsLightAndDark()
    {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.chart));
        // A single series in a colour that differs between light and dark.
        shown.chart.setSeries({{QStringLiteral("Filler"), Theme::chartLime(), {{day(12), 3, {}}, {day(14), 5, {}}}}},
                              TimeSeriesGeometry::Unit::day);
        const QPoint centre = shown.dot(0, 0);
        // Light, dark, then light again, so the colour must follow each change, not only the
        // first.
        for (const bool dark : {false, true, false}) {
            shown.chart.setPalette(windowPalette(dark));
            const QImage image = shown.chart.grab().toImage();
            // The pixel at the first dot's centre must be exactly the lime resolved for the
            // current appearance.
            QCOMPARE(QColor(image.pixel(centre)).rgb(), Theme::chartLime().resolve(dark).rgb());
        }
    }
};

// Needs a full QApplication, because widgets are shown, grabbed and given tooltips.
QTEST_MAIN(TestTimeSeriesChart)
#include "tst_time_series_chart.moc"
