/*
 * Tests the on-screen recording indicator. An IndicatorPanel creates its IndicatorView only on the
 * first show, places it at the top centre of the primary screen's free area, and reuses that same
 * view for every later show and hide. A recording WindowHints double captures which window ids the
 * panel asks to show on all workspaces. The view's size, position, window flags, drawn pixels and
 * pulsing dot scale are checked against the fixed layout numbers of the capsule.
 */
#include "App/Style/Theme.h"
#include "Capture/Desktop/IndicatorPanel.h"
#include "Capture/Desktop/IndicatorView.h"
#include "Platform/WindowHints.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

// Keeps every window id the panel asks to show on all workspaces, in call order.
class RecordingHints : public WindowHints
{
public:
    void showOnAllWorkspaces(quintptr windowId) override { windows << windowId; }
    QList<quintptr> windows;
};

} // namespace

class TestIndicatorPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstShowPlacesTheCapsuleAtTheTopCentre()
    {
        RecordingHints hints;
        IndicatorPanel panel(&hints);
        QVERIFY(!panel.view());
        // Hiding before the first show must not create the view.
        panel.hide(); // before any show: nothing
        QVERIFY(!panel.view());

        panel.show(QStringLiteral("Listening"), Theme::lime());
        IndicatorView *view = panel.view();
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->size(), QSize(170, 44));
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        // Half of the 170 width is 85, so the view's left edge sits 85 left of the free area's
        // centre. Its top sits 10 below the free area's top.
        QCOMPARE(view->pos(), QPoint(free.left() + free.width() / 2 - 85, free.top() + 10));
        QCOMPARE(hints.windows, QList<quintptr>{view->winId()});
        const Qt::WindowFlags flags = view->windowFlags();
        QVERIFY(flags & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(flags & Qt::WindowTransparentForInput);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(view->testAttribute(Qt::WA_ShowWithoutActivating));

        // The dot is drawn in the given colour.
        QTest::qWait(IndicatorView::pulseMs);
        const QImage image = view->grab().toImage();
        // x = 6 margin + 18 padding + 5 into the 11-wide dot, and y = 22 is half of the 44 height:
        // the middle of the dot.
        const QColor dot = image.pixelColor(6 + 18 + 5, 22);
        QCOMPARE(dot.rgb(), Theme::lime().rgb());
    }

    void laterShowsReplaceTheContentOfTheSamePanel()
    {
        // A null hints pointer is accepted; the panel still shows, replaces and hides.
        IndicatorPanel panel(nullptr);
        panel.show(QStringLiteral("Listening"), Theme::lime());
        IndicatorView *first = panel.view();
        panel.show(QStringLiteral("Working"), Theme::purple());
        QCOMPARE(panel.view(), first);
        QCOMPARE(first->label(), QStringLiteral("Working"));
        QCOMPARE(first->color(), Theme::purple());
        panel.hide();
        QVERIFY(!first->isVisible());
        // The long label keeps the height at 44 while the width may grow.
        panel.show(QStringLiteral("A label much longer than the panel could ever hold"), Theme::lime());
        QCOMPARE(panel.view(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->height(), 44);
    }

    void labelsAreNeverCut_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("listening") << QStringLiteral("Listening");
        QTest::newRow("preparing") << QStringLiteral("Preparing language model");
        QTest::newRow("warning") << QStringLiteral("Quillet can't type or paste here. Text copied.");
        QTest::newRow("feedback") << QStringLiteral("Styled to Friendly Slack, 48 to 31 words");
    }

    // Every label shows whole: the panel is 170 wide at least and as wide as its text needs,
    // still centred at the top, and the text stays inside the capsule's padding.
    void labelsAreNeverCut()
    {
        QFETCH(QString, label);
        IndicatorPanel panel(nullptr);
        panel.show(label, Theme::chartPurple().dark);
        IndicatorView *view = panel.view();
        // The text is measured with the view's own label font, so the expected width uses the same
        // metrics. For a 200 px label that gives 6+18+11+9+200+18+6 = 268, which is more than 170.
        const int textWidth = QFontMetrics(view->labelFont()).horizontalAdvance(label);
        // 6 around the capsule, 18 padding, the 11 dot and 9 to the text; 18 and 6 after it.
        QCOMPARE(view->width(), qMax(IndicatorView::panelWidth, 6 + 18 + 11 + 9 + textWidth + 18 + 6));
        QCOMPARE(view->height(), IndicatorView::panelHeight);
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        // Within 1 px, since an odd width cannot be centred exactly.
        QVERIFY(qAbs(view->geometry().center().x() - free.center().x()) <= 1);
        QCOMPARE(view->y(), free.top() + 10);

        // Drawn: the capsule's right padding holds nothing but its surface (a cut text would run
        // on to the border).
        QTest::qWait(10);
        const QImage image = view->grab().toImage();
        // The surface colour is sampled at mid-width, 9 px down: inside the capsule but above the
        // text row.
        const QColor surface = image.pixelColor(view->width() / 2, 9);
        // The scan runs from 2 px into the right padding to 13 px before the edge, over rows 17 to
        // 27 around the middle. Each channel may differ from the surface by at most 6.
        for (int x = view->width() - 6 - 18 + 2; x <= view->width() - 13; ++x) {
            for (int y = 17; y <= 27; ++y) {
                const QColor c = image.pixelColor(x, y);
                QVERIFY2(qAbs(c.red() - surface.red()) <= 6 && qAbs(c.green() - surface.green()) <= 6
                             && qAbs(c.blue() - surface.blue()) <= 6,
                         qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
            }
        }
    }

    void theDotPulsesBetweenRestAndFullSize()
    {
        IndicatorPanel panel(nullptr);
        panel.show(QStringLiteral("Listening"), Theme::lime());
        IndicatorView *view = panel.view();
        // smallest starts at 2, above any scale, and largest starts at 0, so the first sample sets
        // both.
        qreal smallest = 2;
        qreal largest = 0;
        for (int i = 0; i < 60; ++i) {
            QTest::qWait(30);
            smallest = qMin(smallest, view->dotScale());
            largest = qMax(largest, view->dotScale());
        }
        // Over 1.8 s the dot grows to full size and shrinks back towards rest.
        QVERIFY2(largest > 0.95, qPrintable(QString::number(largest)));
        QVERIFY(smallest >= IndicatorView::restingScale - 1e-6);
        // Passes if the last sample is below 0.95 or the minimum fell under 0.7, either of which
        // shows the scale came down after its peak.
        QVERIFY2(view->dotScale() < 0.95 || smallest < 0.7, "the pulse never turned back");
        // A new show starts the pulse again from rest.
        panel.show(QStringLiteral("Working"), Theme::purple());
        QCOMPARE(view->dotScale(), IndicatorView::restingScale);
    }
};

// Needs a widget application, since the indicator view is a window that gets grabbed.
QTEST_MAIN(TestIndicatorPanel)
#include "tst_indicatorpanel.moc"
