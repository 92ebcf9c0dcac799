// The recorder against the real PulseAudio daemon of the test services: its pipe source is the
// microphone, fed with recorded speech in real time.
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Capture/Audio/AudioRecorder.h"
#include "Platform/Linux/PulseAudioHardware.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

/// A sink that keeps what it receives and checks it is never called twice at once.
struct Collector
{
    std::mutex mutex;
    QList<AudioPCMBufferPtr> received;
    std::thread::id thread;
    bool concurrent = false;
    std::atomic<int> inside = 0;
    qint64 firstAtNs = -1;
    const QElapsedTimer *clock = nullptr;

    AudioRecorder::Sink sink()
    {
        return [this](const AudioPCMBufferPtr &buffer) {
            if (inside.fetch_add(1) != 0)
                concurrent = true;
            {
                std::lock_guard lock(mutex);
                if (received.isEmpty() && clock)
                    firstAtNs = clock->nsecsElapsed();
                received.append(buffer);
                thread = std::this_thread::get_id();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // a sink that does some work
            inside.fetch_sub(1);
        };
    }
    QList<AudioPCMBufferPtr> all()
    {
        std::lock_guard lock(mutex);
        return received;
    }
};

std::vector<float> samplesOf(const QList<AudioPCMBufferPtr> &buffers)
{
    std::vector<float> out;
    for (const auto &b : buffers)
        out.insert(out.end(), b->samples.begin(), b->samples.end());
    return out;
}

std::vector<float> floatsOf(const QByteArray &s16)
{
    std::vector<float> out(size_t(s16.size() / 2));
    const auto *p = reinterpret_cast<const qint16 *>(s16.constData());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(p[i]) / 32768.0f;
    return out;
}

qsizetype firstLoud(const std::vector<float> &s, float threshold = 0.01f)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) > threshold)
            return qsizetype(i);
    }
    return -1;
}

QString logText()
{
    Log::shared().waitForIdle();
    return TestSupport::readText(AppPaths::logFile());
}

} // namespace

class TestAudioRecorder : public QObject
{
    Q_OBJECT
    std::shared_ptr<PulseAudioHardware> m_pulse = std::make_shared<PulseAudioHardware>();
    std::unique_ptr<Settings> m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        m_settings = std::make_unique<Settings>(QDir(TestSupport::testHome()).filePath(QStringLiteral("rec.ini")));
    }

    // What the microphone heard arrives whole, in order, in buffers of 4096 frames in the device's format.
    void capturesWhatWasSpoken()
    {
        AudioRecorder recorder(m_pulse, *m_settings);
        TestMicrophone mic;
        Collector collector;
        QElapsedTimer clock;
        collector.clock = &clock;

        clock.start();
        QString error;
        QVERIFY2(recorder.start(&error), qPrintable(error));
        const qint64 startNs = clock.nsecsElapsed();
        recorder.attachSink(collector.sink());
        const QByteArray speech = TestMicrophone::goForward();
        QVERIFY(!speech.isEmpty());
        mic.play(TestMicrophone::silence(0.2) + speech + TestMicrophone::silence(0.4));
        mic.wait();
        QTest::qWait(300);
        QElapsedTimer stopClock;
        stopClock.start();
        const std::optional<Recording> recording = recorder.stop();
        const qint64 stopNs = stopClock.nsecsElapsed();
        QVERIFY(recording);
        qInfo("start() took %.1f ms; first buffer at the sink %.1f ms after start (4096 frames = %.0f ms); "
              "stop() took %.1f ms",
              startNs / 1e6, collector.firstAtNs / 1e6, 4096.0 / 16, stopNs / 1e6);

        QCOMPARE(recording->format, (AudioFormat{16000, 1}));
        for (qsizetype i = 0; i + 1 < recording->buffers.size(); ++i)
            QCOMPARE(recording->buffers[i]->frameLength(), AudioRecorder::bufferFrames);
        QVERIFY(recording->duration >= 3.3 && recording->duration < 6);

        // Sample for sample what went into the pipe (16-bit to float is exact), nothing reordered.
        const std::vector<float> got = samplesOf(recording->buffers);
        const std::vector<float> said = floatsOf(speech);
        const qsizetype offset = firstLoud(got) - firstLoud(said);
        QVERIFY2(offset >= 0 && size_t(offset) + said.size() <= got.size(), "the speech is not all there");
        for (size_t i = 0; i < said.size(); ++i) {
            if (std::fabs(got[size_t(offset) + i] - said[i]) > 1e-4f)
                QFAIL(qPrintable(QStringLiteral("sample %1 differs").arg(i)));
        }
        float peak = 0;
        for (float s : said)
            peak = std::max(peak, std::fabs(s));
        QCOMPARE(AudioRecorder::peakLevel(recording->buffers), peak);
        QVERIFY(peak > 0.1f);

        // The sink saw exactly the recording, on the feed queue, one call at a time.
        QCOMPARE(collector.all(), recording->buffers);
        QVERIFY(collector.thread != std::this_thread::get_id());
        QVERIFY(!collector.concurrent);
        QVERIFY(logText().contains(QStringLiteral("recorder: using input Unix FIFO source")));
        QVERIFY(logText().contains(QStringLiteral(", set status 0\n")));
    }

    // A sink attached late first receives what was captured before, then the rest; a second sink
    // receives only what the first did not; together exactly the recording, each buffer once.
    void lateSinksReplayThenFollow()
    {
        AudioRecorder recorder(m_pulse, *m_settings);
        TestMicrophone mic;
        Collector first;
        Collector second;
        QVERIFY(recorder.start());
        mic.play(TestMicrophone::goForward());
        QTest::qWait(1300);
        recorder.attachSink(first.sink());
        QTRY_VERIFY(first.all().size() >= 4); // the catch-up arrives at once
        QTest::qWait(500);
        recorder.attachSink(second.sink());
        mic.wait();
        QTest::qWait(300);
        const std::optional<Recording> recording = recorder.stop();
        QVERIFY(recording);
        QVERIFY(!second.all().isEmpty());
        QCOMPARE(first.all() + second.all(), recording->buffers);
    }

    void startStopStartAgain()
    {
        AudioRecorder recorder(m_pulse, *m_settings);
        QVERIFY(!recorder.stop()); // never started
        TestMicrophone mic;
        const QByteArray speech = TestMicrophone::goForward();

        QVERIFY(recorder.start());
        mic.play(speech.left(16000)); // half a second
        mic.wait();
        QTest::qWait(1000); // the pipe stays quiet: the clock, not the frames, measures the duration
        const std::optional<Recording> one = recorder.stop();
        QVERIFY(one);
        QVERIFY(one->duration >= 1.4);
        qint64 frames = 0;
        for (const auto &b : one->buffers)
            frames += b->frameLength();
        QVERIFY2(frames <= 16000 * 1, qPrintable(QString::number(frames)));

        Collector late;
        recorder.attachSink(late.sink()); // after stop: receives nothing, dropped by the next start
        QTest::qWait(100);
        QVERIFY(late.all().isEmpty());

        QVERIFY(recorder.start());
        mic.play(speech.mid(16000, 16000));
        mic.wait();
        QTest::qWait(300);
        const std::optional<Recording> two = recorder.stop();
        QVERIFY(two);
        QVERIFY(late.all().isEmpty());
        for (const auto &b : two->buffers)
            QVERIFY(!one->buffers.contains(b));
        QCOMPARE(firstLoud(samplesOf(two->buffers)) >= 0, true);
        QVERIFY(!recorder.stop()); // stopping twice gives nothing the second time
    }

    void chosenAndMissingDevices()
    {
        Settings settings(QDir(TestSupport::testHome()).filePath(QStringLiteral("dev.ini")));
        AudioRecorder recorder(m_pulse, settings);
        settings.setString(Settings::inputDeviceUID, QStringLiteral("quillet_mic"));
        QVERIFY(recorder.start());
        recorder.stop();
        settings.setString(Settings::inputDeviceUID, QStringLiteral("unplugged-usb-mic"));
        QVERIFY(recorder.start()); // the automatic choice: the default input
        recorder.stop();
        const QStringList lines = logText().split(u'\n');
        qsizetype using_ = 0;
        for (const QString &line : lines)
            using_ += line.contains(QStringLiteral("recorder: using input Unix FIFO source")) ? 1 : 0;
        QVERIFY(using_ >= 2);
    }
};

QTEST_GUILESS_MAIN(TestAudioRecorder)
#include "tst_audiorecorder.moc"
