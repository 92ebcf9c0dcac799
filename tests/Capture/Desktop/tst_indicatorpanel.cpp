#include "App/Style/Theme.h"
#include "Capture/Desktop/IndicatorPanel.h"
#include "Capture/Desktop/IndicatorView.h"
#include "Platform/WindowHints.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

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
        panel.hide(); // before any show: nothing
        QVERIFY(!panel.view());

        panel.show(QStringLiteral("Listening"), Theme::lime());
        IndicatorView *view = panel.view();
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->size(), QSize(170, 44));
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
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
        const QColor dot = image.pixelColor(6 + 18 + 5, 22);
        QCOMPARE(dot.rgb(), Theme::lime().rgb());
    }

    void laterShowsReplaceTheContentOfTheSamePanel()
    {
        IndicatorPanel panel(nullptr);
        panel.show(QStringLiteral("Listening"), Theme::lime());
        IndicatorView *first = panel.view();
        panel.show(QStringLiteral("Working"), Theme::purple());
        QCOMPARE(panel.view(), first);
        QCOMPARE(first->label(), QStringLiteral("Working"));
        QCOMPARE(first->color(), Theme::purple());
        panel.hide();
        QVERIFY(!first->isVisible());
        panel.show(QStringLiteral("A label much longer than the panel could ever hold"), Theme::lime());
        QCOMPARE(panel.view(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->size(), QSize(170, 44));
    }

    void theDotPulsesBetweenRestAndFullSize()
    {
        IndicatorPanel panel(nullptr);
        panel.show(QStringLiteral("Listening"), Theme::lime());
        IndicatorView *view = panel.view();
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
        QVERIFY2(view->dotScale() < 0.95 || smallest < 0.7, "the pulse never turned back");
        // A new show starts the pulse again from rest.
        panel.show(QStringLiteral("Working"), Theme::purple());
        QCOMPARE(view->dotScale(), IndicatorView::restingScale);
    }
};

QTEST_MAIN(TestIndicatorPanel)
#include "tst_indicatorpanel.moc"
