// Without a sound server: no device is found, the recorder cannot start and says why.
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Capture/Audio/AudioInputDevice.h"
#include "Capture/Audio/AudioRecorder.h"
#include "Platform/Linux/PulseAudioHardware.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

class TestRecorderNoServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cannotStart()
    {
        Settings settings(QDir(TestSupport::testHome()).filePath(QStringLiteral("none.ini")));
        auto pulse = std::make_shared<PulseAudioHardware>();
        QElapsedTimer clock;
        clock.start();
        AudioInputDevice devices(*pulse, settings);
        QVERIFY(devices.realInputDevices().isEmpty());
        QVERIFY(!devices.selectedDeviceID());
        QVERIFY(clock.elapsed() < 1000); // a refused connection is not waited for

        AudioRecorder recorder(pulse, settings);
        QString error;
        QVERIFY(!recorder.start(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!recorder.stop());
        Log::shared().waitForIdle();
        QVERIFY(TestSupport::readText(AppPaths::logFile())
                    .contains(QStringLiteral("recorder: no preferred input found, using engine default\n")));
    }
};

int main(int argc, char **argv)
{
    // Point libpulse (ours and Qt's) at a socket where no server listens.
    qputenv("PULSE_SERVER",
            QByteArray("unix:") + QDir(TestSupport::testHome()).filePath(QStringLiteral("no-pulse")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestRecorderNoServer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recordernoserver.moc"
