// The choice of microphone: the rules over a laid-out device list, and the real sound server.
#include "App/Base/Settings.h"
#include "Capture/Audio/AudioInputDevice.h"
#include "Platform/Linux/PulseAudioHardware.h"
#include "support/FakeAudioHardware.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

// Registers the snapshot type with Qt's meta-type system so QTest::addColumn and QFETCH can carry
// it as row data.
Q_DECLARE_METATYPE(AudioHardwareSnapshot)

namespace {

// Builds one device entry. A null uid leaves uid unset, as the picker test does for device 2. The
// name is always "Name <id>", so device 4 becomes "Name 4". A channel count of 0 is how the rows
// describe an output-only device.
AudioDeviceInfo dev(quint32 id, const char *uid, int channels, std::optional<AudioTransport> transport)
{
    AudioDeviceInfo d;
    d.id = id;
    if (uid)
        d.uid = QString::fromLatin1(uid);
    d.name = QStringLiteral("Name %1").arg(id);
    d.inputChannels = channels;
    d.transport = transport;
    return d;
}

constexpr auto builtIn = AudioTransport::BuiltIn;
constexpr auto virt = AudioTransport::Virtual;
constexpr auto other = AudioTransport::Other;
// An empty optional, standing for a transport the hardware did not report.
constexpr std::optional<AudioTransport> unknown;

} // namespace

class TestAudioInputDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<AudioHardwareSnapshot>("hardware");
        QTest::addColumn<QString>("setting"); // empty: never set
        QTest::addColumn<int>("expected");    // -1: nothing

        // A snapshot is the device list plus the default id, here 3. Device 1 has no input
        // channels, so the row that stores "out" still expects the default 3.
        AudioHardwareSnapshot usual{{dev(1, "out", 0, builtIn), dev(2, "mic", 2, builtIn), dev(3, "usb", 1, other)}, 3};
        QTest::newRow("never set: the usable default") << usual << QString() << 3;
        QTest::newRow("auto: the usable default") << usual << QStringLiteral("auto") << 3;
        QTest::newRow("stored uid") << usual << QStringLiteral("mic") << 2;
        QTest::newRow("unplugged uid falls back silently") << usual << QStringLiteral("gone") << 3;
        QTest::newRow("output-only device falls back") << usual << QStringLiteral("out") << 3;
        QTest::newRow("uid match is exact") << usual << QStringLiteral("MIC") << 3;

        // The default 5 is virtual, so the first row expects built-in 7 even though usb 6 comes
        // earlier in the list.
        AudioHardwareSnapshot loopback{{dev(5, "loop", 2, virt), dev(6, "usb", 1, other), dev(7, "mic", 1, builtIn)},
                                       5};
        QTest::newRow("virtual default loses to built-in") << loopback << QString() << 7;
        AudioHardwareSnapshot noBuiltIn{{dev(5, "loop", 2, virt), dev(6, "usb", 1, other)}, 5};
        QTest::newRow("else the first that is not virtual") << noBuiltIn << QString() << 6;
        AudioHardwareSnapshot onlyVirtual{{dev(5, "loop", 2, virt), dev(8, "loop2", 2, virt)}, 8};
        QTest::newRow("only virtual: the default after all") << onlyVirtual << QString() << 8;
        // With no default and only virtual devices there is nothing left to fall back to, so the
        // expected -1 means an empty selection.
        AudioHardwareSnapshot noDefault{{dev(5, "loop", 2, virt)}, std::nullopt};
        QTest::newRow("only virtual, no default: nothing") << noDefault << QString() << -1;
        // Id 0 must count as a real device and not as "none": the expected value is 0, not -1.
        AudioHardwareSnapshot defaultZero{{dev(0, "mic", 1, unknown)}, 0};
        QTest::newRow("device number 0 is a device") << defaultZero << QString() << 0;
        // The default 1 has no input channels, so the row expects 4, the only device with inputs,
        // even though its transport is unknown.
        AudioHardwareSnapshot unknownTransport{{dev(1, "out", 0, builtIn), dev(4, "pipe", 1, unknown)}, 1};
        QTest::newRow("unknown transport can be the choice") << unknownTransport << QString() << 4;
        // The default 0 is a monitor with no inputs, so the real input 1 is expected instead.
        AudioHardwareSnapshot monitorDefault{{dev(0, "speaker.monitor", 0, unknown), dev(1, "pipe", 1, unknown)}, 0};
        QTest::newRow("a monitor default loses to a microphone") << monitorDefault << QString() << 1;
        QTest::newRow("nothing at all") << AudioHardwareSnapshot{} << QString() << -1;
    }

    // Every row must agree on both selectedDeviceID and selectedDevice, and each maps an empty
    // optional to -1 for the comparison.
    void choice()
    {
        QFETCH(AudioHardwareSnapshot, hardware);
        QFETCH(QString, setting);
        QFETCH(int, expected);
        FakeAudioHardware fake;
        fake.state = hardware;
        // Every row reuses the same choice.ini, so the key is removed first. Otherwise a uid
        // stored by an earlier row would leak into a row that never sets one.
        Settings settings(QDir(TestSupport::testHome()).filePath(QStringLiteral("choice.ini")));
        settings.remove(Settings::inputDeviceUID);
        if (!setting.isEmpty())
            settings.setString(Settings::inputDeviceUID, setting);
        AudioInputDevice devices(fake, settings);
        const std::optional<quint32> chosen = devices.selectedDeviceID();
        QCOMPARE(chosen ? int(*chosen) : -1, expected);
        const std::optional<AudioDeviceInfo> info = devices.selectedDevice();
        QCOMPARE(info ? int(info->id) : -1, expected);
    }

    // The expected list leaves out output-only device 1, uid-less device 2 and virtual device 3.
    // It keeps the remaining devices in list order. A missing name, or an id that is not in the
    // list at all (77), reads as "device <id>".
    void picker()
    {
        FakeAudioHardware fake;
        AudioDeviceInfo nameless = dev(9, "nameless", 1, other);
        // Clearing the name forces the "device 9" fallback, both in the list and in name().
        nameless.name.reset();
        fake.state = {{dev(1, "out", 0, builtIn), dev(2, nullptr, 1, builtIn), dev(3, "loop", 2, virt),
                       dev(4, "usb", 1, other), dev(5, "pipe", 1, unknown), nameless},
                      1};
        Settings settings(QDir(TestSupport::testHome()).filePath(QStringLiteral("picker.ini")));
        AudioInputDevice devices(fake, settings);
        const QList<AudioInputDevice::Choice> expected{{QStringLiteral("usb"), QStringLiteral("Name 4")},
                                                       {QStringLiteral("pipe"), QStringLiteral("Name 5")},
                                                       {QStringLiteral("nameless"), QStringLiteral("device 9")}};
        QCOMPARE(devices.realInputDevices(), expected);
        QCOMPARE(devices.name(4), QStringLiteral("Name 4"));
        QCOMPARE(devices.name(9), QStringLiteral("device 9"));
        QCOMPARE(devices.name(77), QStringLiteral("device 77"));
    }

    // The snapshot is replaced after construction, so both queries passing shows the device list
    // is read again on each call and not kept from construction.
    void asksAgainEveryTime()
    {
        FakeAudioHardware fake;
        fake.state = {{dev(1, "mic", 1, builtIn)}, 1};
        Settings settings(QDir(TestSupport::testHome()).filePath(QStringLiteral("again.ini")));
        AudioInputDevice devices(fake, settings);
        QCOMPARE(devices.selectedDeviceID(), std::optional<quint32>(1));
        fake.state = {{dev(2, "usb", 1, other)}, 2}; // unplugged one, plugged another
        QCOMPARE(devices.selectedDeviceID(), std::optional<quint32>(2));
        QCOMPARE(devices.realInputDevices().size(), 1);
        QCOMPARE(devices.realInputDevices().first().uid, QStringLiteral("usb"));
    }

    // The PulseAudio daemon of the test services: a pipe source (the default) and a null sink.
    void realServer()
    {
        // Skips with TestMicrophone's own reason when the test sound server cannot be reached.
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        PulseAudioHardware pulse;
        Settings settings(QDir(TestSupport::testHome()).filePath(QStringLiteral("real.ini")));
        AudioInputDevice devices(pulse, settings);

        const QList<AudioInputDevice::Choice> offered = devices.realInputDevices();
        QStringList uids;
        for (const auto &c : offered)
            uids << c.uid;
        // On failure the message lists every offered uid, joined by commas.
        QVERIFY2(uids.contains(QStringLiteral("quillet_mic")), qPrintable(uids.join(u',')));
        QVERIFY2(!uids.contains(QStringLiteral("quillet_speaker.monitor")), qPrintable(uids.join(u',')));
        // The index of the pipe source lets the test check its name and later compare it with the
        // chosen device.
        const qsizetype mic = uids.indexOf(QStringLiteral("quillet_mic"));
        QVERIFY(offered[mic].name.startsWith(QStringLiteral("Unix FIFO source")));

        const std::optional<AudioDeviceInfo> chosen = devices.selectedDevice();
        QVERIFY(chosen);
        QCOMPARE(chosen->uid, std::optional<QString>(QStringLiteral("quillet_mic")));
        QCOMPARE(chosen->inputChannels, 1);
        QCOMPARE(devices.name(chosen->id), offered[mic].name);

        // The monitor is not a microphone: choosing it falls back to the default input.
        settings.setString(Settings::inputDeviceUID, QStringLiteral("quillet_speaker.monitor"));
        // The setting is changed after construction and is still seen at query time. The expected
        // result is the id of the default chosen above.
        QCOMPARE(devices.selectedDeviceID(), std::optional<quint32>(chosen->id));
    }
};

// Runs with a core application only, with no GUI objects needed.
QTEST_GUILESS_MAIN(TestAudioInputDevice)
#include "tst_audioinputdevice.moc"
