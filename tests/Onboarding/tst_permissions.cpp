/*
 * Tests Permissions alone, without widgets, over FakePermissionChecks and a fresh Settings file.
 * It checks how the two grants and the clipboard choice combine into allGranted() and
 * readyToFinish(), that every refresh() emits both change signals, that repeated startPolling()
 * keeps one timer and stopPolling() ends all reads, that a microphone request ends with a fresh
 * read, and that the sound settings open only where the pane is installed.
 */
#include "App/Base/Settings.h"
#include "Onboarding/Permissions.h"
#include "support/FakePermissionChecks.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Needed so the enum can be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(MicrophoneAuthorization)

namespace {

/// Settings in a file of their own, as a fresh install has them.
struct FreshSettings
{
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("Quillet.ini"))};
};

} // namespace

class TestPermissions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void allGrantedOnlyWithMicrophoneAuthorisedAndTrust_data()
    {
        QTest::addColumn<MicrophoneAuthorization>("microphone");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<bool>("allGranted");
        QTest::addColumn<bool>("readyToFinish");
        const auto authorised = MicrophoneAuthorization::authorized;
        // allGranted needs both checks; readyToFinish also accepts the clipboard in place of
        // typing.
        QTest::newRow("authorised, trusted") << authorised << true << false << true << true;
        QTest::newRow("authorised, not trusted") << authorised << false << false << false << false;
        // The clipboard choice makes the setup finishable without counting as granted.
        QTest::newRow("authorised, clipboard instead") << authorised << false << true << false << true;
        QTest::newRow("not determined") << MicrophoneAuthorization::notDetermined << true << false << false << false;
        QTest::newRow("restricted") << MicrophoneAuthorization::restricted << true << false << false << false;
        QTest::newRow("denied") << MicrophoneAuthorization::denied << true << false << false << false;
        // The clipboard cannot stand in for the microphone, so a denied microphone blocks
        // finishing.
        QTest::newRow("denied, clipboard instead")
            << MicrophoneAuthorization::denied << false << true << false << false;
    }

    void allGrantedOnlyWithMicrophoneAuthorisedAndTrust()
    {
        QFETCH(MicrophoneAuthorization, microphone);
        QFETCH(bool, trusted);
        QFETCH(bool, clipboard);
        QFETCH(bool, allGranted);
        QFETCH(bool, readyToFinish);
        FakePermissionChecks checks;
        checks.microphone = microphone;
        checks.trusted = trusted;
        FreshSettings fresh;
        Permissions permissions(checks, fresh.settings); // reads once at creation
        if (clipboard) {
            // The spy is created just before the choice, so exactly one signal must come from it.
            QSignalSpy chosen(&permissions, &Permissions::usesClipboardChanged);
            permissions.useClipboardInstead();
            QCOMPARE(chosen.count(), 1);
        }
        QCOMPARE(permissions.microphoneStatus(), microphone);
        QCOMPARE(permissions.accessibilityGranted(), trusted);
        QCOMPARE(permissions.usesClipboard(), clipboard);
        QCOMPARE(permissions.allGranted(), allGranted);
        QCOMPARE(permissions.readyToFinish(), readyToFinish);
        // Construction reads once but never starts polling.
        QVERIFY(!permissions.isPolling());
    }

    void everyRefreshNotifiesEvenWithoutChange()
    {
        FakePermissionChecks checks;
        FreshSettings fresh;
        Permissions permissions(checks, fresh.settings);
        QSignalSpy mic(&permissions, &Permissions::microphoneStatusChanged);
        QSignalSpy ax(&permissions, &Permissions::accessibilityGrantedChanged);
        // Nothing changes between the two refreshes, yet each one emits both signals: two of each
        // in all.
        permissions.refresh();
        permissions.refresh();
        QCOMPARE(mic.count(), 2);
        QCOMPARE(ax.count(), 2);
    }

    void pollingFollowsTheSystemAndRestartsWithOneTimer()
    {
        FakePermissionChecks checks;
        checks.trusted = false;
        FreshSettings fresh;
        Permissions permissions(checks, fresh.settings);
        permissions.startPolling();
        // The second call must not add a second timer; the read count below checks that.
        permissions.startPolling();
        QVERIFY(permissions.isPolling());
        // Counted before waiting for the grant, so the reads below span the wait plus 1.1 s.
        const int readsBefore = checks.accessibilityReads;
        checks.trusted = true; // granted in the settings while the window is up
        QTRY_VERIFY_WITH_TIMEOUT(permissions.accessibilityGranted(), 1500);
        // One timer: about one read per second, not two.
        QTest::qWait(1100);
        // Over up to about 2.6 s, one timer reads two or three times, while two timers would read
        // about five times; the count is printed on failure.
        QVERIFY2(checks.accessibilityReads - readsBefore <= 3,
                 qPrintable(QString::number(checks.accessibilityReads - readsBefore)));
        permissions.stopPolling();
        QVERIFY(!permissions.isPolling());
        const int readsAtStop = checks.accessibilityReads;
        // Waits longer than one poll interval, so any remaining timer would add a read.
        QTest::qWait(1200);
        QCOMPARE(checks.accessibilityReads, readsAtStop);
    }

    void microphoneRequestShowsAFreshRead()
    {
        FakePermissionChecks checks;
        checks.microphone = MicrophoneAuthorization::notDetermined;
        // The state the fake reports once the microphone has been requested.
        checks.microphoneAfterRequest = MicrophoneAuthorization::denied;
        FreshSettings fresh;
        Permissions permissions(checks, fresh.settings);
        permissions.requestMicrophone();
        // QTRY_COMPARE because the fresh read may land after requestMicrophone() returns.
        QTRY_COMPARE(permissions.microphoneStatus(), MicrophoneAuthorization::denied);
    }

    void microphoneSettingsOpenOnlyWhereInstalled()
    {
        FakePermissionChecks checks;
        FreshSettings fresh;
        Permissions permissions(checks, fresh.settings);
        // The fake's defaults include the microphone pane.
        QVERIFY(permissions.canOpenMicrophoneSettings());
        permissions.openMicrophoneSettings();
        QCOMPARE(checks.openedPanes, QList<SettingsPane>{SettingsPane::microphone});

        checks.installedPanes.clear();
        // No refresh() is called, so canOpenMicrophoneSettings() must consult the installed panes
        // on every call.
        QVERIFY(!permissions.canOpenMicrophoneSettings());
    }
};

// QTEST_GUILESS_MAIN is enough, as Permissions needs an event loop for its timer but no widgets.
QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"
