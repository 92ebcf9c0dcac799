/*
 * Checks that PortalAppearance reads the colour scheme from the settings portal over the session
 * bus, with FakeSettingsPortal given the scheme value at construction. The tests expect 1 to read
 * as dark and 0 or 2 as light, an answer within three seconds even with no portal, and one changed
 * signal per real flip.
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
        // With no portal registered the answer must still come, and within the time checked next.
        QTRY_VERIFY(appearance.hasAnswered());
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY(!appearance.prefersDark());
        // An unconnected bus answers at once, with no wait.
        PortalAppearance noBus(QDBusConnection(QStringLiteral("not-connected")));
        QVERIFY(noBus.hasAnswered());
        QVERIFY(!noBus.prefersDark());
    }

    void followsThePortal()
    {
        FakeSettingsPortal portal(1);
        QVERIFY(portal.isRegistered());
        PortalAppearance appearance;
        // The spy is made before the answer arrives, so the first dark answer counts as one
        // change.
        QSignalSpy changed(&appearance, &DesktopAppearance::changed);
        QTRY_VERIFY(appearance.hasAnswered());
        QVERIFY(appearance.prefersDark());
        QCOMPARE(changed.count(), 1);
    }

    void followsLiveChanges()
    {
        FakeSettingsPortal portal(2);
        QVERIFY(portal.isRegistered());
        PortalAppearance appearance;
        QTRY_VERIFY(appearance.hasAnswered());
        QVERIFY(!appearance.prefersDark());
        // Made after the first answer, so only later changes are counted.
        QSignalSpy changed(&appearance, &DesktopAppearance::changed);

        // Another setting, or another group's colour scheme, changes nothing; the light scheme
        // announced again changes nothing either.
        portal.emitSettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
        portal.emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
        portal.setScheme(2);
        // Announcing 2 again leaves light unchanged; 1 then flips to dark, giving the single
        // expected signal.
        portal.setScheme(1);
        QTRY_VERIFY(appearance.prefersDark());
        QTest::qWait(100); // room for a stray announcement to arrive
        QCOMPARE(changed.count(), 1);
        portal.setScheme(0); // no preference reads as light
        QTRY_VERIFY(!appearance.prefersDark());
        QCOMPARE(changed.count(), 2);
    }

    void lightOrNoPreferenceReadsAsLight()
    {
        // 0 and 2 both read as light, each with a freshly registered portal.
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
