/*
 * Tests MediaPauser end to end against fake MPRIS players registered on the session bus, with
 * NowPlayingControl over MprisPlayers between them. init builds a fresh stack for each test, and
 * each layer gets a raw pointer to the one below it. A test starts fake players, runs
 * pausePlayingMedia, waits for its future with finished(), then calls resume and checks each
 * fake's status and call counts. Some tests also check log lines through logContains, which waits
 * for the shared log to go idle before reading its file.
 */
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Capture/Desktop/MediaPauser.h"
#include "Capture/Desktop/NowPlayingControl.h"
#include "Platform/Linux/MprisPlayers.h"
#include "support/FakeMprisPlayer.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

/// Media pausing against real MPRIS players on a private session bus.
class TestMediaPauser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Every test here registers fake players on the session bus, so without one the whole
        // class is skipped rather than failed.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus (run under scripts/with-test-services)");
    }

    void init()
    {
        m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("media.ini")));
        // Removing the key leaves the default in force, and under the default the pauser does
        // pause. The first test relies on that, while settingOffLeavesPlayersAlone sets the key
        // explicitly.
        m_settings->remove(Settings::pauseMediaEnabled);
        m_remote = std::make_unique<MprisPlayers>(QDBusConnection::sessionBus(), 300);
        // NowPlayingControl and MediaPauser keep the raw pointers passed here, so the objects
        // below them must outlive them. cleanup keeps that order.
        m_control = std::make_unique<NowPlayingControl>(m_remote.get());
        m_pauser = std::make_unique<MediaPauser>(m_control.get(), m_settings.get());
    }

    void cleanup()
    {
        // Destroys in reverse order of construction, so the pauser goes before the control it
        // points to and the control before the remote. m_settings is only replaced in the next
        // init, after the pauser is gone.
        m_pauser.reset();
        m_control.reset();
        m_remote.reset();
    }

    void pausesWhatPlaysAndResumesExactlyThat()
    {
        FakeMprisPlayer playing(QStringLiteral("quilletA"));
        // One player starts as playing and the other is constructed paused. This checks that only
        // the playing one is touched and later resumed.
        FakeMprisPlayer stopped(QStringLiteral("quilletB"), QStringLiteral("Paused"));
        QVERIFY(playing.isRegistered() && stopped.isRegistered());

        QVERIFY(finished(m_pauser->pausePlayingMedia()));
        QCOMPARE(playing.status(), QStringLiteral("Paused"));
        QCOMPARE(playing.pauseCalls(), 1);
        QCOMPARE(stopped.pauseCalls(), 0);
        QVERIFY(m_pauser->pausedSystemPlayer());

        m_pauser->resume();
        // resume is asynchronous, so the status is polled until the play command lands.
        QTRY_COMPARE(playing.status(), QStringLiteral("Playing"));
        QCOMPARE(stopped.playCalls(), 0);
        QCOMPARE(stopped.status(), QStringLiteral("Paused"));
        QVERIFY(!m_pauser->pausedSystemPlayer());
        QTRY_VERIFY(logContains(QStringLiteral("media: resumed the system player")));
        QVERIFY(logContains(QStringLiteral("media: paused the system player")));
        QVERIFY(logContains(QStringLiteral("nowplaying: adapter functional")));

        // A second resume has nothing left to resume.
        m_pauser->resume();
        // Gives a stray play command time to arrive before the count is checked. A count still at
        // 1 shows the first resume cleared the record of what was paused.
        QTest::qWait(100);
        QCOMPARE(playing.playCalls(), 1);
    }

    void nothingPlayingPausesNothing()
    {
        FakeMprisPlayer stopped(QStringLiteral("quilletC"), QStringLiteral("Stopped"));
        QVERIFY(finished(m_pauser->pausePlayingMedia()));
        QVERIFY(!m_pauser->pausedSystemPlayer());
        m_pauser->resume();
        QTest::qWait(100);
        QCOMPARE(stopped.pauseCalls(), 0);
        QCOMPARE(stopped.playCalls(), 0);
    }

    void settingOffLeavesPlayersAlone()
    {
        m_settings->setBool(Settings::pauseMediaEnabled, false);
        FakeMprisPlayer playing(QStringLiteral("quilletD"));
        QVERIFY(finished(m_pauser->pausePlayingMedia()));
        QCOMPARE(playing.pauseCalls(), 0);
        QCOMPARE(playing.status(), QStringLiteral("Playing"));
    }

    void aPlayerThatNeverAnswersCannotHoldTheDictation()
    {
        FakeMprisPlayer hung(QStringLiteral("quilletHung"));
        // A silent player never replies to any call. The status query must still finish, with an
        // empty string, within 1.5 s.
        hung.silent = true;
        FakeMprisPlayer playing(QStringLiteral("quilletE"));

        QElapsedTimer timer;
        timer.start();
        QFuture<QString> status = m_remote->playbackStatus(hung.busName());
        QVERIFY(finished(status));
        QCOMPARE(status.result(), QString());
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));

        // The pass still pauses the player that answers, within a few time limits.
        timer.restart();
        // The pass queries the hung player too, yet it finishes within 3 s and still pauses the
        // player that answers.
        QVERIFY(finished(m_pauser->pausePlayingMedia()));
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(playing.status(), QStringLiteral("Paused"));
        m_pauser->resume();
        QTRY_COMPARE(playing.status(), QStringLiteral("Playing"));

        timer.restart();
        // A pause sent to the hung player resolves to false within the same bound instead of
        // waiting forever.
        QFuture<bool> pause = m_remote->pause(hung.busName());
        QVERIFY(finished(pause));
        QVERIFY(!pause.result());
        QVERIFY(timer.elapsed() < 1500);
    }

    void resumeDuringAPauseStillLeavesMediaPlaying()
    {
        FakeMprisPlayer slow(QStringLiteral("quilletSlow"));
        // Delays the pause reply, so resume can run while the pass is still waiting on the player.
        slow.pauseReplyDelayMs = 250;
        QFuture<void> pass = m_pauser->pausePlayingMedia();
        // The pause command has reached the player but not been answered yet.
        QTRY_COMPARE(slow.pauseCalls(), 1);
        QVERIFY(!pass.isFinished());
        // Called between the pause arriving and its answer: the pass must still end, and the
        // player must be played again afterwards.
        m_pauser->resume();
        QVERIFY(finished(pass));
        QTRY_COMPARE(slow.playCalls(), 1);
        QCOMPARE(slow.status(), QStringLiteral("Playing"));
        QVERIFY(!m_pauser->pausedSystemPlayer());
    }

    void resumeRightAwayPausesNothing()
    {
        FakeMprisPlayer playing(QStringLiteral("quilletF"));
        QFuture<void> pass = m_pauser->pausePlayingMedia();
        // resume comes before the pass has sent any pause, so the pass ends without pausing
        // anything.
        m_pauser->resume();
        QVERIFY(finished(pass));
        QTest::qWait(100);
        QCOMPARE(playing.pauseCalls(), 0);
        QCOMPARE(playing.status(), QStringLiteral("Playing"));
    }

    void withoutABusNothingIsAvailable()
    {
        // A connection by a name that was never opened is not connected. The pass finishes with
        // nothing paused, and available() resolves false.
        MprisPlayers remote(QDBusConnection(QStringLiteral("not-connected")), 300);
        NowPlayingControl control(&remote);
        MediaPauser pauser(&control, m_settings.get());
        QVERIFY(finished(pauser.pausePlayingMedia()));
        QVERIFY(!pauser.pausedSystemPlayer());
        QFuture<bool> available = control.available();
        QVERIFY(finished(available));
        QVERIFY(!available.result());
        QTRY_VERIFY(logContains(QStringLiteral("nowplaying: adapter not functional")));
        // A control with no remote at all also reports unavailable rather than failing.
        NowPlayingControl none(nullptr);
        QFuture<bool> noneAvailable = none.available();
        QVERIFY(finished(noneAvailable));
        QVERIFY(!noneAvailable.result());
    }

private:
    // Polls with qWait so the event loop runs and D-Bus replies are delivered. It gives up after 5
    // s and returns false, so a stuck future fails the test instead of hanging it.
    template <typename T>
    static bool finished(QFuture<T> future)
    {
        QElapsedTimer timer;
        timer.start();
        while (!future.isFinished() && timer.elapsed() < 5000)
            QTest::qWait(10);
        return future.isFinished();
    }

    static bool logContains(const QString &line)
    {
        // Log writes are asynchronous, so they are flushed before the file is read.
        Log::shared().waitForIdle();
        return TestSupport::readText(Log::shared().fileName()).contains(line);
    }

    // Lives as long as the test object, so the settings file in it survives across tests.
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<MprisPlayers> m_remote;
    std::unique_ptr<NowPlayingControl> m_control;
    std::unique_ptr<MediaPauser> m_pauser;
};

QTEST_GUILESS_MAIN(TestMediaPauser)
#include "tst_mediapauser.moc"
