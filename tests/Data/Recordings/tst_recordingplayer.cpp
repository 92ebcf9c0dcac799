// The recordings player: its rules without a sound server, and real playback on the test speaker.
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Recordings/RecordingPlayer.h"
#include "Data/Records/RecordId.h"
#include "support/TestMicrophone.h"
#include "support/TestSpeaker.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// A stored recording of a steady tone.
QString storeTone(double seconds, double frequency = 440, double rate = 16000)
{
    Recording r;
    r.format = {rate, 1};
    auto b = std::make_shared<AudioPCMBuffer>();
    b->format = r.format;
    for (qint64 i = 0; i < qint64(seconds * rate); ++i)
        b->samples.push_back(float(0.5 * std::sin(2 * M_PI * frequency * double(i) / rate)));
    r.buffers.append(b);
    r.duration = seconds;
    const QString id = RecordId::make();
    AudioArchive::save(r, id);
    return id;
}

QString logText()
{
    Log::shared().waitForIdle();
    return TestSupport::readText(AppPaths::logFile());
}

// The pitch of s16le audio from its zero crossings, over the samples louder than a whisper.
double pitch(const QByteArray &s16le, double rate = 16000)
{
    const auto *p = reinterpret_cast<const qint16 *>(s16le.constData());
    const qsizetype n = s16le.size() / 2;
    qsizetype first = -1, last = -1, crossings = 0;
    for (qsizetype i = 1; i < n; ++i) {
        if (std::abs(p[i]) > 3000) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return 0;
    for (qsizetype i = first + 1; i <= last; ++i)
        crossings += (p[i - 1] < 0) != (p[i] < 0) ? 1 : 0;
    return crossings / 2.0 / (double(last - first) / rate);
}

} // namespace

class TestRecordingPlayer : public QObject
{
    Q_OBJECT

    void needSpeaker()
    {
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        QVERIFY(TestSpeaker::playInRealTime());
    }

private Q_SLOTS:
    void rates()
    {
        RecordingPlayer player;
        QCOMPARE(player.rate(), 1.0f);
        QList<float> seen;
        for (int i = 0; i < 4; ++i) {
            player.cycleRate();
            seen << player.rate();
        }
        QCOMPARE(seen, (QList<float>{1.5f, 2.0f, 1.0f, 1.5f}));
        player.setRate(0.75f);
        player.cycleRate();
        QCOMPARE(player.rate(), 1.0f);
    }

    void nothingLoaded()
    {
        RecordingPlayer player;
        player.stop();
        player.restart();
        player.seek(0.5);
        QCOMPARE(player.playingSessionId(), QString());
        QCOMPARE(player.duration(), 0.0);
        QCOMPARE(player.currentTime(), 0.0);
    }

    void unplayableStaysUnloaded_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("no file") << RecordId::make();
        QTest::newRow("not a uuid") << QStringLiteral("../quillet");
    }

    void unplayableStaysUnloaded()
    {
        QFETCH(QString, id);
        RecordingPlayer player;
        const qsizetype before = logText().size();
        player.toggle(id);
        QCOMPARE(player.playingSessionId(), QString());
        QVERIFY(logText().mid(before).contains(QStringLiteral("archive: playback failed, ")));
    }

    // Plays for real; the position follows what is heard; at the end the player unloads itself.
    void playsToItsEnd()
    {
        needSpeaker();
        const QString id = storeTone(1.0);
        // A sound server that a busy machine stalls holds back what is heard, and the position
        // rightly with it: such a run is tried once more before the timing counts.
        for (int attempt = 1;; ++attempt) {
            RecordingPlayer player;
            QSignalSpy ticks(&player, &RecordingPlayer::changed);
            TestSpeaker speaker;
            QVERIFY(speaker.listen());
            QElapsedTimer clock;
            clock.start();
            player.toggle(id);
            QCOMPARE(player.playingSessionId(), id);
            QCOMPARE(player.duration(), 1.0);

            // The position is what is being heard: it runs with the clock, behind it by the time
            // the output took to start, never ahead.
            QTest::qWait(250);
            const double t1 = clock.elapsed() / 1000.0, p1 = player.currentTime();
            QTest::qWait(300);
            const double t2 = clock.elapsed() / 1000.0, p2 = player.currentTime();
            qInfo("position %.3f s at %.3f s of wall time, %.3f s at %.3f s: runs %.0f ms per 300, "
                  "%.0f ms behind the clock",
                  p1, t1, p2, t2, (p2 - p1) * 1000 / (t2 - t1) * 0.3, (t2 - p2) * 1000);
            const bool followsTheClock = std::fabs((p2 - p1) - (t2 - t1)) < 0.04;
            if (!followsTheClock && attempt == 1) {
                qInfo("the sound played late or slowly this time: once more");
                player.stop();
                speaker.stop();
                continue;
            }
            QVERIFY2(followsTheClock, "the position does not follow the clock");
            QVERIFY(p2 <= t2 && p2 > t2 - 0.3);
            QVERIFY(player.progress() > 0.25 && player.progress() < 0.6);
            QVERIFY(ticks.count() >= 3);

            QTRY_VERIFY_WITH_TIMEOUT(player.playingSessionId().isEmpty(), 3000);
            const qint64 unloadedAt = clock.elapsed();
            qInfo("unloaded %lld ms after the recording's length", unloadedAt - 1000);
            QVERIFY2(unloadedAt < 1000 + 300, qPrintable(QString::number(unloadedAt)));
            QCOMPARE(player.progress(), 0.0);
            QCOMPARE(player.currentTime(), 0.0);
            const QByteArray heard = speaker.stop();
            QVERIFY(TestSpeaker::peak(heard) > 0.3);
            QVERIFY2(std::fabs(pitch(heard) - 440) < 15, qPrintable(QString::number(pitch(heard))));
            return;
        }
    }

    // Twice the speed: half the time, the same pitch.
    void fasterKeepsPitch()
    {
        needSpeaker();
        const QString id = storeTone(2.0);
        RecordingPlayer player;
        player.setRate(2.0f);
        TestSpeaker speaker;
        QVERIFY(speaker.listen());
        QElapsedTimer clock;
        clock.start();
        player.toggle(id);
        QTRY_VERIFY_WITH_TIMEOUT(player.playingSessionId().isEmpty(), 4000);
        qInfo("a 2 s recording at 2x played in %lld ms", clock.elapsed());
        QVERIFY2(clock.elapsed() > 800 && clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));
        const QByteArray heard = speaker.stop();
        QVERIFY2(std::fabs(pitch(heard) - 440) < 20, qPrintable(QString::number(pitch(heard))));
        QCOMPARE(player.rate(), 2.0f); // kept for the next recording
    }

    void toggleSeekRestart()
    {
        needSpeaker();
        const QString first = storeTone(3.0);
        const QString second = storeTone(3.0, 660);
        RecordingPlayer player;
        player.toggle(first);
        QTest::qWait(300);
        player.toggle(first); // the loaded one: stops
        QCOMPARE(player.playingSessionId(), QString());

        player.cycleRate(); // 1.5
        player.toggle(first);
        QTest::qWait(200);
        player.toggle(second); // another: the first stops, the second plays at the current rate
        QCOMPARE(player.playingSessionId(), second);
        QCOMPARE(player.rate(), 1.5f);

        player.seek(-0.2);
        QCOMPARE(player.currentTime(), 0.0);
        QTest::qWait(600);
        QVERIFY(player.currentTime() > 0.5); // 1.5x: about 0.9 s of the recording
        player.restart();
        QVERIFY(player.currentTime() < 0.05);
        QCOMPARE(player.playingSessionId(), second);

        player.seek(1.4); // to the end: unloads at the next tick
        QCOMPARE(player.progress(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(player.playingSessionId().isEmpty(), 300);
    }
};

QTEST_MAIN(TestRecordingPlayer)
#include "tst_recordingplayer.moc"
