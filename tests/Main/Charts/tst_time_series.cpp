// Where the time-series chart puts its points and its time labels: every label stands under the
// bucket it names, in every period.
#include "Data/Insights/Calendar.h"
#include "Main/Charts/TimeSeriesGeometry.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using TimeSeriesGeometry::Unit;

// Registers Unit with the meta-type system so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Unit)

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A whole hour in UTC, so test dates carry no zone offsets or daylight changes.
QDateTime utc(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc());
}

// Point i gets the value i + 1, so every point has a finite, positive value and is placed. The
// tests below look only at where the dates fall.
QList<TimeSeriesGeometry::Point> rising(const QList<QDateTime> &dates)
{
    QList<TimeSeriesGeometry::Point> out;
    for (qsizetype i = 0; i < dates.size(); ++i)
        out.append({dates[i], double(i + 1)});
    return out;
}

// The texts of the labels in order, so a mismatch prints as two string lists.
QStringList texts(const QList<TimeSeriesGeometry::Label> &labels)
{
    QStringList out;
    for (const TimeSeriesGeometry::Label &l : labels)
        out.append(l.text);
    return out;
}

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// Table-driven and one-off checks of TimeSeriesGeometry::layout: label texts and caps per unit,
// which label stands under each point, daylight-saving days, shared buckets across series,
// non-finite input, a fixed axis and the hover texts.
class TestTimeSeries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Columns: the bucket unit, the dates of the points, the cap on labels, and the labels
    // expected.
    void labelsNameTheirBuckets_data()
    {
        QTest::addColumn<Unit>("unit");
        QTest::addColumn<QList<QDateTime>>("dates");
        QTest::addColumn<int>("mostLabels");
        QTest::addColumn<QStringList>("labels");
        // For each point, the label that stands under it ("" where its bucket has none).
        QTest::addColumn<QStringList>("underPoints");

        // With a cap of 12, each of the nine hours from the first point to the last gets a label,
        // including hours with no point.
        QTest::newRow("today by hour") << Unit::hour
                                       << QList<QDateTime>{utc(2026, 3, 18, 1), utc(2026, 3, 18, 3),
                                                           utc(2026, 3, 18, 9)}
                                       << 12 << QStringList{"1 AM", "2 AM", "3 AM", "4 AM", "5 AM",
                                                            "6 AM", "7 AM", "8 AM", "9 AM"}
                                       << QStringList{"1 AM", "3 AM", "9 AM"};
        // A cap of 5 over 24 hours leaves a label every six hours, and the last point, at 11 PM,
        // has none above it.
        QTest::newRow("today, whole day, few labels")
            << Unit::hour << QList<QDateTime>{utc(2026, 3, 18, 0), utc(2026, 3, 18, 23)} << 5
            << QStringList{"12 AM", "6 AM", "12 PM", "6 PM"} << QStringList{"12 AM", ""};
        QTest::newRow("7 days") << Unit::day << QList<QDateTime>{utc(2026, 3, 12), utc(2026, 3, 15), utc(2026, 3, 18)}
                                << 7
                                << QStringList{"Mar 12", "Mar 13", "Mar 14", "Mar 15", "Mar 16", "Mar 17", "Mar 18"}
                                << QStringList{"Mar 12", "Mar 15", "Mar 18"};
        // Seven days with a cap of 3: every third day is labelled, and both ends land on labels.
        QTest::newRow("7 days, narrow") << Unit::day << QList<QDateTime>{utc(2026, 3, 12), utc(2026, 3, 18)} << 3
                                        << QStringList{"Mar 12", "Mar 15", "Mar 18"} << QStringList{"Mar 12", "Mar 18"};
        // Labels fall a week apart starting from the first day. The last point is a day past the
        // last label, so it has none.
        QTest::newRow("30 days") << Unit::day << QList<QDateTime>{utc(2026, 2, 17), utc(2026, 3, 3), utc(2026, 3, 18)}
                                 << 6 << QStringList{"Feb 17", "Feb 24", "Mar 3", "Mar 10", "Mar 17"}
                                 << QStringList{"Feb 17", "Mar 3", ""};
        QTest::newRow("year by month") << Unit::month << QList<QDateTime>{utc(2026, 1, 1), utc(2026, 3, 1)} << 12
                                       << QStringList{"Jan", "Feb", "Mar"} << QStringList{"Jan", "Mar"};
        // Labels land every third month with the year attached, since the range spans years. The
        // first and last points fall between labels, and the first label is not the first bucket.
        QTest::newRow("all, over years") << Unit::month
                                         << QList<QDateTime>{utc(2024, 11, 1), utc(2025, 7, 1), utc(2026, 2, 1)} << 6
                                         << QStringList{"Jan 2025", "Apr 2025", "Jul 2025", "Oct 2025", "Jan 2026"}
                                         << QStringList{"", "Jul 2025", ""};
        // One point makes a single bucket and a single label.
        QTest::newRow("all, one month") << Unit::month << QList<QDateTime>{utc(2026, 3, 1)} << 6 << QStringList{"Mar"}
                                        << QStringList{"Mar"};
        // Eleven labels a week apart stay under the cap of 12, so every week bucket is labelled.
        QTest::newRow("90 days by week") << Unit::week
                                         << QList<QDateTime>{utc(2026, 1, 5), utc(2026, 1, 19), utc(2026, 3, 16)} << 12
                                         << QStringList{"Jan 5",  "Jan 12", "Jan 19", "Jan 26", "Feb 2", "Feb 9",
                                                        "Feb 16", "Feb 23", "Mar 2",  "Mar 9",  "Mar 16"}
                                         << QStringList{"Jan 5", "Jan 19", "Mar 16"};
    }

    void labelsNameTheirBuckets()
    {
        QFETCH(Unit, unit);
        QFETCH(QList<QDateTime>, dates);
        QFETCH(int, mostLabels);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, underPoints);

        // A UTC calendar, so buckets start on the same boundaries as the utc() dates.
        const Calendar calendar(QTimeZone::utc());
        // A plot 600 by 200, offset from the origin, so x positions include its left edge.
        const QRectF plot(10, 5, 600, 200);
        const TimeSeriesGeometry::Layout l =
            TimeSeriesGeometry::layout({rising(dates)}, unit, calendar, plot, mostLabels);
        QCOMPARE(texts(l.labels), labels);
        QVERIFY(l.labels.size() <= mostLabels);
        // The row runs from the first point's bucket to the last one's, and no further.
        QCOMPARE(l.buckets.first(), dates.first());
        QCOMPARE(l.buckets.last(), dates.last());
        // One series goes in and one comes out, and every point is placed, because all dates are
        // valid and all values finite.
        QCOMPARE(l.series.size(), 1);
        QCOMPARE(l.series.first().size(), dates.size());
        // Each point's bucket index leads back to its own date. The label under a point is the one
        // whose x lies within 1e-9 of the point's x, or none.
        for (qsizetype i = 0; i < dates.size(); ++i) {
            const TimeSeriesGeometry::Placed &p = l.series.first()[i];
            QCOMPARE(l.buckets[p.bucket], dates[i]);
            QString under;
            for (const TimeSeriesGeometry::Label &label : l.labels) {
                if (qAbs(label.x - p.at.x()) < 1e-9)
                    under = label.text;
            }
            QCOMPARE(under, underPoints[i]);
        }
    }

    // On the spring change the day has no 2 AM: the hours run 1 AM, 3 AM, and each point still
    // stands over its own hour.
    void daylightSaving()
    {
        // A zone with daylight saving, so the calendar sees the spring day that skips an hour.
        const Calendar berlin(QTimeZone("Europe/Berlin"));
        const QDateTime one(QDate(2026, 3, 29), QTime(1, 0), QTimeZone("Europe/Berlin"));
        const QDateTime three(QDate(2026, 3, 29), QTime(3, 0), QTimeZone("Europe/Berlin"));
        const QDateTime four(QDate(2026, 3, 29), QTime(4, 0), QTimeZone("Europe/Berlin"));
        const TimeSeriesGeometry::Layout l =
            TimeSeriesGeometry::layout({rising({one, three, four})}, Unit::hour, berlin, QRectF(0, 0, 300, 100), 10);
        // Three buckets, not four: nothing is made for the missing hour between 1 AM and 3 AM.
        QCOMPARE(l.buckets.size(), 3);
        QCOMPARE(texts(l.labels), (QStringList{"1 AM", "3 AM", "4 AM"}));
        // The 3 AM point, at index 1, stands at the x of the second label, "3 AM".
        QCOMPARE(l.series.first()[1].at.x(), l.labels[1].x);

        // Days across the change stay whole days.
        const TimeSeriesGeometry::Layout days = TimeSeriesGeometry::layout(
            {rising({QDateTime(QDate(2026, 3, 27), QTime(0, 0), QTimeZone("Europe/Berlin")),
                     QDateTime(QDate(2026, 3, 31), QTime(0, 0), QTimeZone("Europe/Berlin"))})},
            Unit::day, berlin, QRectF(0, 0, 300, 100), 10);
        // Five day labels across the change, including the 23-hour day, with none lost or
        // repeated.
        QCOMPARE(texts(days.labels), (QStringList{"Mar 27", "Mar 28", "Mar 29", "Mar 30", "Mar 31"}));
    }

    // Several topics share one row of buckets; a line joins its points in time order.
    void seriesShareTheRow()
    {
        const Calendar calendar(QTimeZone::utc());
        // Given out of time order, with the later day first.
        const QList<TimeSeriesGeometry::Point> late{{utc(2026, 3, 18), 4}, {utc(2026, 3, 14), 2}};
        const QList<TimeSeriesGeometry::Point> early{{utc(2026, 3, 12), 7}};
        const QRectF plot(0, 0, 700, 100);
        // The row spans from the earliest day of either series to the latest, which makes seven
        // day buckets.
        const TimeSeriesGeometry::Layout l = TimeSeriesGeometry::layout({late, early}, Unit::day, calendar, plot, 7);
        QCOMPARE(l.buckets.size(), 7);
        // index keeps the point's position in its input list: the earlier day was second there,
        // yet it is placed first.
        QCOMPARE(l.series[0][0].index, 1); // Mar 14 first
        // bucketX gives the same position the layout uses. The first placed point of the late
        // series is two days after the start of the row, and the second is six.
        QCOMPARE(l.series[0][0].at.x(), TimeSeriesGeometry::bucketX(2, 7, plot));
        QCOMPARE(l.series[0][1].at.x(), TimeSeriesGeometry::bucketX(6, 7, plot));
        QCOMPARE(l.series[1][0].at.x(), TimeSeriesGeometry::bucketX(0, 7, plot));
        // The automatic axis starts at zero and covers the largest value.
        QCOMPARE(l.axis.lower, 0.0);
        QVERIFY(l.axis.upper >= 7);
    }

    void nothingBreaksTheCoordinates_data()
    {
        // Columns: values on consecutive days, the plot rectangle, and how many points of the
        // series are placed.
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QRectF>("plot");
        QTest::addColumn<int>("placed");
        // 1 and 3 are placed, while NaN and both infinities are left out.
        QTest::newRow("NaN and infinities left out")
            << QList<double>{1, notANumber, inf, -inf, 3} << QRectF(0, 0, 200, 100) << 2;
        QTest::newRow("all NaN") << QList<double>{notANumber, notANumber} << QRectF(0, 0, 200, 100) << 0;
        // A plot of zero size, or one whose width is NaN, places nothing at all.
        QTest::newRow("empty plot") << QList<double>{1, 2} << QRectF(0, 0, 0, 0) << 0;
        QTest::newRow("NaN plot") << QList<double>{1, 2} << QRectF(0, 0, notANumber, 100) << 0;
        // Values of ±1e300 are placed with finite coordinates inside the plot.
        QTest::newRow("huge values") << QList<double>{1e300, -1e300} << QRectF(0, 0, 200, 100) << 2;
    }

    void nothingBreaksTheCoordinates()
    {
        QFETCH(QList<double>, values);
        QFETCH(QRectF, plot);
        QFETCH(int, placed);
        QList<TimeSeriesGeometry::Point> points;
        // Point i falls on day 1 + i of the month, so the points are one day apart.
        for (qsizetype i = 0; i < values.size(); ++i)
            points.append({utc(2026, 3, 1 + int(i)), values[i]});
        points.append({QDateTime(), 5}); // no date: left out
        const TimeSeriesGeometry::Layout l =
            TimeSeriesGeometry::layout({points}, Unit::day, Calendar(QTimeZone::utc()), plot, 4);
        QCOMPARE(l.series.first().size(), placed);
        for (const TimeSeriesGeometry::Placed &p : l.series.first()) {
            QVERIFY(finite(p.at));
            // Inside the plot, with its edges included.
            QVERIFY(p.at.x() >= plot.left() && p.at.x() <= plot.right());
            QVERIFY(p.at.y() >= plot.top() && p.at.y() <= plot.bottom());
        }
        for (const TimeSeriesGeometry::Label &label : l.labels)
            QVERIFY(std::isfinite(label.x));
        // The ends of the axis stay finite even when no value is finite.
        QVERIFY(std::isfinite(l.axis.lower) && std::isfinite(l.axis.upper));
    }

    // A fixed axis holds whatever the values: a value above it stays at the top of the plot.
    void fixedAxis()
    {
        // A fixed axis from 0 to 100, marked every 25, passed as the last argument of layout in
        // place of the automatic one.
        const ChartScale::Axis percent{0, 100, {0, 25, 50, 75, 100}};
        const QRectF plot(0, 0, 100, 200);
        const TimeSeriesGeometry::Layout l = TimeSeriesGeometry::layout(
            {{{utc(2026, 3, 1), 50}, {utc(2026, 3, 2), 150}}}, Unit::day, Calendar(QTimeZone::utc()), plot, 4, percent);
        // The given axis is kept, not widened to reach 150.
        QCOMPARE(l.axis.upper, 100.0);
        // y grows downward. 50 is halfway up 0 to 100, so in a plot 200 tall its y is 100; 150 is
        // held at the top edge, y 0.
        QCOMPARE(l.series.first()[0].at.y(), 100.0);
        QCOMPARE(l.series.first()[1].at.y(), 0.0);
    }

    // Hover texts per unit: an hour gives the day and the hour, a day its full date, a week its
    // first day, and a month its full name and year.
    void whenTexts()
    {
        QCOMPARE(TimeSeriesGeometry::whenText(utc(2026, 3, 18, 15), Unit::hour), QStringLiteral("Mar 18, 3 PM"));
        QCOMPARE(TimeSeriesGeometry::whenText(utc(2026, 3, 18), Unit::day), QStringLiteral("Mar 18, 2026"));
        QCOMPARE(TimeSeriesGeometry::whenText(utc(2026, 3, 16), Unit::week), QStringLiteral("Week of Mar 16, 2026"));
        QCOMPARE(TimeSeriesGeometry::whenText(utc(2026, 3, 1), Unit::month), QStringLiteral("March 2026"));
    }
};

// Runs without a GUI application, since only geometry and text are tested.
QTEST_GUILESS_MAIN(TestTimeSeries)
#include "tst_time_series.moc"
