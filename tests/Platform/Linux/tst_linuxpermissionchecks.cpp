#include "Platform/Linux/LinuxPermissionChecks.h"
#include "Platform/Linux/PulseAudioHardware.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Sets an environment variable for one scope and puts back what was there.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_saved(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

private:
    const char *m_name;
    QByteArray m_saved;
};

/// A program on a PATH of the test's own that writes the arguments it was started with into `ran`.
/// Built-ins only: PATH holds nothing else.
void installRecorder(const QTemporaryDir &dir, const QString &name)
{
    QFile script(dir.filePath(name));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + dir.filePath(QStringLiteral("ran")).toUtf8()
                 + "\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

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

    // The microphone's settings are the running desktop's own sound settings when installed, else a
    // mixer, else any installed settings program; the program is started directly with its arguments.
    void soundSettingsStartTheInstalledProgram_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("started"); // program name, then arguments; empty: none
        QTest::newRow("nothing installed") << QStringList{} << "GNOME" << QStringList{};
        QTest::newRow("a mixer") << QStringList{"pavucontrol"} << "" << QStringList{"pavucontrol", "--tab=4"};
        QTest::newRow("the desktop's own first") << QStringList{"pavucontrol", "gnome-control-center"} << "ubuntu:GNOME"
                                                 << QStringList{"gnome-control-center", "sound"};
        QTest::newRow("KDE") << QStringList{"pavucontrol", "systemsettings"} << "KDE"
                             << QStringList{"systemsettings", "kcm_pulseaudio"};
        QTest::newRow("a mixer before another desktop's settings")
            << QStringList{"gnome-control-center", "pavucontrol-qt"} << "LXQt" << QStringList{"pavucontrol-qt"};
        QTest::newRow("another desktop's settings as a last resort")
            << QStringList{"cinnamon-settings"} << "XFCE" << QStringList{"cinnamon-settings", "sound"};
    }

    void soundSettingsStartTheInstalledProgram()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, desktop);
        QFETCH(QStringList, started);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        for (const QString &name : installed)
            installRecorder(bin, name);
        const ScopedEnvironment path("PATH", QFile::encodeName(bin.path()));
        const ScopedEnvironment current("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        LinuxPermissionChecks checks(std::make_shared<PulseAudioHardware>());

        QCOMPARE(checks.canOpenSettingsPane(SettingsPane::microphone), !started.isEmpty());
        QCOMPARE(checks.openSettingsPane(SettingsPane::microphone), !started.isEmpty());
        const QString ran = bin.filePath(QStringLiteral("ran"));
        if (started.isEmpty())
            return;
        QStringList expected = started;
        expected.first() = bin.filePath(started.first());
        const auto recorded = [&ran] {
            QFile record(ran);
            return record.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts)
                       : QStringList();
        };
        // The program runs on its own; wait until it has written all it was given.
        QTRY_COMPARE(recorded(), expected);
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
