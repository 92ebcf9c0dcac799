/*
 * Checks that the appearance read through the desktop settings portal prefers dark only when a
 * portal answers with scheme 1, and light when the portal answers 0 or 2, when there is no portal,
 * or when there is no bus. Each test registers a FakeSettingsPortal if it needs one, builds a
 * PortalAppearance, waits for hasAnswered(), then reads prefersDark().
 */
#include "Platform/Linux/PortalAppearance.h"
#include "support/FakeSettingsPortal.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

/// The "system" appearance follows the desktop's colour scheme through the settings portal.
class TestPortalAppearance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus (run under scripts/with-test-services)");
    }

    void noPortalReadsAsLight()
    {
        QElapsedTimer timer;
        timer.start();
        PortalAppearance appearance;
        QTRY_VERIFY(appearance.hasAnswered());
        // With no portal the answer must still come, and within 3 s, rather than the object
        // waiting on a reply that never arrives.
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY(!appearance.prefersDark());
        // A connection named "not-connected" was never opened, so the answer is given at once;
        // plain QVERIFY, not QTRY, checks that.
        PortalAppearance noBus(QDBusConnection(QStringLiteral("not-connected")));
        QVERIFY(noBus.hasAnswered());
        QVERIFY(!noBus.prefersDark());
    }

    void followsThePortal()
    {
        FakeSettingsPortal portal(1);
        QVERIFY(portal.isRegistered());
        PortalAppearance appearance;
        QSignalSpy changed(&appearance, &DesktopAppearance::changed);
        QTRY_VERIFY(appearance.hasAnswered());
        QVERIFY(appearance.prefersDark());
        // The portal's answer emits changed exactly once.
        QCOMPARE(changed.count(), 1);
    }

    void lightOrNoPreferenceReadsAsLight()
    {
        // Each iteration's portal is destroyed at the end of the loop body, before the next one
        // registers.
        for (const uint scheme : {0u, 2u}) {
            FakeSettingsPortal portal(scheme);
            QVERIFY(portal.isRegistered());
            PortalAppearance appearance;
            QTRY_VERIFY(appearance.hasAnswered());
            QVERIFY(!appearance.prefersDark());
        }
    }
};

QTEST_GUILESS_MAIN(TestPortalAppearance)
#include "tst_portalappearance.moc"
