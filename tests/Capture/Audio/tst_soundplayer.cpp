// The recording chimes: built in, following playSounds, heard on the test speaker.
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Capture/Audio/SoundPlayer.h"
#include "support/TestMicrophone.h"
#include "support/TestSpeaker.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Waits for the log writer to go idle before reading the file, so the text holds everything logged
// so far.
QString logText()
{
    Log::shared().waitForIdle();
    return TestSupport::readText(AppPaths::logFile());
}

} // namespace

// m_dir holds the ini files of each test, so setting changes never reach the shared settings.
class TestSoundPlayer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Skips when there is no sound server. Otherwise it requires TestSpeaker to switch to
    // real-time playback before anything is heard.
    void needServer()
    {
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        QVERIFY(TestSpeaker::playInRealTime());
    }

private Q_SLOTS:
    void chimesAreBuiltIn()
    {
        QVERIFY(QFile::exists(QStringLiteral(":/sounds/record-start.caf")));
        // Remembers the log length so that only lines written by this constructor are searched.
        const qsizetype before = logText().size();
        SoundPlayer player(QStringLiteral(":/sounds"), Settings::shared());
        QVERIFY(player.hasStart());
        QVERIFY(player.hasStop());
        QVERIFY(!logText().mid(before).contains(QStringLiteral("missing from bundle")));
    }

    void playsWhileTheSettingIsOn()
    {
        needServer();
        Settings settings(m_dir.filePath(QStringLiteral("on.ini")));
        SoundPlayer player(QStringLiteral(":/sounds"), settings);

        TestSpeaker speaker;
        QVERIFY(speaker.listen());
        player.playStart(); // never set: on
        // Polls for up to 1 s until the chime is reported playing.
        QTRY_VERIFY_WITH_TIMEOUT(player.isStartPlaying(), 1000);
        QTest::qWait(400);
        QVERIFY(!player.isStartPlaying()); // a short chime ends by itself
        const double heard = TestSpeaker::peak(speaker.stop());
        QVERIFY2(heard > 0.2, qPrintable(QString::number(heard)));

        // With playSounds off, neither play call may start anything. Both report not playing at
        // once, and the speaker peak stays exactly 0.0.
        settings.setBool(Settings::playSounds, false);
        QVERIFY(speaker.listen());
        player.playStart();
        player.playStop();
        QVERIFY(!player.isStartPlaying());
        QVERIFY(!player.isStopPlaying());
        QTest::qWait(400);
        QCOMPARE(TestSpeaker::peak(speaker.stop()), 0.0);
        QVERIFY(player.hasStart() && player.hasStop()); // still loaded, only silent
    }

    // A second start chime starts over; the stop chime sounding meanwhile is left alone.
    void restartsFromTheBeginning()
    {
        needServer();
        Settings settings(m_dir.filePath(QStringLiteral("again.ini")));
        SoundPlayer player(QStringLiteral(":/sounds"), settings);
        player.playStop();
        player.playStart();
        QTest::qWait(180);
        // Timing: a 0.28 s chime started at 0 ends near 280 ms. Restarted at 180 ms, it lasts
        // until about 460 ms, so it must still be playing at the 360 ms check.
        player.playStart(); // 0.28 s long: without the rewind it would end within 0.1 s
        QTest::qWait(180);
        QVERIFY(player.isStartPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!player.isStartPlaying(), 1000);
        QVERIFY(!player.isStopPlaying());
    }

    void missingChimeIsLoggedAndSilent()
    {
        // The bundle holds only the stop chime, so only record-start should be logged as missing.
        QTemporaryDir bundle;
        QVERIFY(QFile::copy(QStringLiteral(":/sounds/record-stop.caf"),
                            bundle.filePath(QStringLiteral("record-stop.caf"))));
        Settings settings(m_dir.filePath(QStringLiteral("missing.ini")));
        const qsizetype before = logText().size();
        SoundPlayer player(bundle.path(), settings);
        const QString logged = logText().mid(before);
        QVERIFY(logged.contains(QStringLiteral("sounds: record-start missing from bundle\n")));
        QVERIFY(!logged.contains(QStringLiteral("sounds: record-stop missing")));
        QVERIFY(!player.hasStart());
        QVERIFY(player.hasStop());
        player.playStart(); // silent, no crash
        QVERIFY(!player.isStartPlaying());
        // Everything above runs without a server. Audible playback of the stop chime is checked
        // only when one is available.
        if (!TestMicrophone::available())
            return;
        QVERIFY(TestSpeaker::playInRealTime());
        player.playStop();
        QTRY_VERIFY_WITH_TIMEOUT(player.isStopPlaying(), 1000);
    }

    // As the application does before it ends: no audio output outlives the sound server connection.
};

// Uses a full application object, unlike the audio tests above.
QTEST_MAIN(TestSoundPlayer)
#include "tst_soundplayer.moc"
