#include "Platform/Linux/LinuxPermissionChecks.h"
#include "Platform/Linux/PulseAudioHardware.h"

#include <QElapsedTimer>
#include <QTest>

// Runs under scripts/with-test-services: a PulseAudio daemon whose pipe source is the microphone,
// and Xvfb, which offers XTEST.
class TestLinuxPermissionChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void grantedInARealSession()
    {
        if (qEnvironmentVariableIsEmpty("QUILLET_TEST_MIC_FIFO"))
            QSKIP("needs scripts/with-test-services");
        LinuxPermissionChecks checks(std::make_shared<PulseAudioHardware>());
        QCOMPARE(checks.microphoneAuthorization(), MicrophoneAuthorization::authorized);
        QVERIFY(checks.accessibilityTrusted());
    }

    void noSoundServerIsRestrictedAndAnswersInTime()
    {
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/quillet-test/native");
        LinuxPermissionChecks checks(std::make_shared<PulseAudioHardware>());
        QElapsedTimer clock;
        clock.start();
        const MicrophoneAuthorization status = checks.microphoneAuthorization();
        const qint64 took = clock.elapsed();
        if (saved.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", saved);
        QCOMPARE(status, MicrophoneAuthorization::restricted);
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    }

    void noDisplayIsNotTrusted()
    {
        const QByteArray saved = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        LinuxPermissionChecks checks(std::make_shared<PulseAudioHardware>());
        const bool trusted = checks.accessibilityTrusted();
        if (!saved.isNull())
            qputenv("DISPLAY", saved);
        QVERIFY(!trusted);
    }
};

QTEST_GUILESS_MAIN(TestLinuxPermissionChecks)
#include "tst_linuxpermissionchecks.moc"
