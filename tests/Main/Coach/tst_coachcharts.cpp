// Geometry of the coach page's profile radar (the progress line is the shared time-series chart,
// tested with it).
#include "Main/Charts/RadarGeometry.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Each value gets the same label; only the values matter to the geometry tested.
QList<RadarGeometry::Point> points(const QList<double> &values)
{
    QList<RadarGeometry::Point> out;
    for (double v : values)
        out.append({QStringLiteral("p"), v});
    return out;
}

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// Checks RadarGeometry::layout: the spoke directions, how values map to distances, and when a
// canvas or point count is too small to draw.
class TestCoachCharts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void radarSpokes()
    {
        // Six equal values on a 190 by 190 canvas, whose centre is (95, 95).
        const RadarGeometry::Layout l = RadarGeometry::layout(points({1, 1, 1, 1, 1, 1}), QSizeF(190, 190));
        QCOMPARE(l.radius, 73.0);
        QCOMPARE(l.rings.size(), 4);
        // Spoke 0 points straight up, spoke 1 clockwise from it (to the right, y growing down).
        QCOMPARE(l.spokeEnds[0].x(), 95.0);
        QCOMPARE(l.spokeEnds[0].y(), 95.0 - 73.0);
        QVERIFY(l.spokeEnds[1].x() > 95.0 && l.spokeEnds[1].y() < 95.0);
        // The first label's centre sits 14 above the end of its spoke.
        QCOMPARE(l.labelCentres[0].y(), 95.0 - 73.0 - 14.0);
    }

    // Columns: the first point's value and its expected distance from the centre along the upward
    // spoke.
    void radarValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("distance");
        QTest::newRow("half") << 0.5 << 0.5 * 73;
        // Zero, negatives, NaN and infinities all floor at 4% of the radius, so the point stays
        // off the centre.
        QTest::newRow("zero floors") << 0.0 << 0.04 * 73;
        QTest::newRow("negative floors") << -2.0 << 0.04 * 73;
        QTest::newRow("NaN floors") << notANumber << 0.04 * 73;
        QTest::newRow("infinite floors") << inf << 0.04 * 73;
        // Values above one are not clipped; they reach past the outer ring.
        QTest::newRow("above one reaches out") << 1.2 << 1.2 * 73;
    }
    void radarValues()
    {
        QFETCH(double, value);
        QFETCH(double, distance);
        // Three points, so a shape is formed, and only the first varies. Spoke 0 points up, so its
        // distance is 95 minus y.
        const RadarGeometry::Layout l = RadarGeometry::layout(points({value, 1, 1}), QSizeF(190, 190));
        QVERIFY(finite(l.shape[0]));
        QCOMPARE(95.0 - l.shape[0].y(), distance);
    }

    void radarCanvas_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("radius");
        // Two points make no shape to draw: no rings and a radius of 0.
        QTest::newRow("two points") << 2 << QSizeF(190, 190) << false << 0.0;
        // A 400 by 190 canvas gets the same radius as the 190 square, so here the shorter side
        // sets it.
        QTest::newRow("wide") << 6 << QSizeF(400, 190) << true << 73.0;
        QTest::newRow("empty canvas") << 6 << QSizeF(0, 0) << false << 0.0;
        QTest::newRow("NaN canvas") << 6 << QSizeF(notANumber, 190) << false << 0.0;
        // A 10 by 10 canvas is still drawn, with a radius of 0.
        QTest::newRow("tiny canvas") << 6 << QSizeF(10, 10) << true << 0.0;
    }
    void radarCanvas()
    {
        QFETCH(int, count);
        QFETCH(QSizeF, canvas);
        QFETCH(bool, drawn);
        QList<double> values(count, 0.5);
        const RadarGeometry::Layout l = RadarGeometry::layout(points(values), canvas);
        // Whether the radar is drawn shows in whether it has rings.
        QCOMPARE(!l.rings.isEmpty(), drawn);
        QTEST(l.radius, "radius");
        // When drawn, the centre is the middle of the canvas, (200, 95) for the wide canvas.
        if (drawn)
            QCOMPARE(l.centre, QPointF(canvas.width() / 2, canvas.height() / 2));
    }
};

QTEST_GUILESS_MAIN(TestCoachCharts)
#include "tst_coachcharts.moc"
