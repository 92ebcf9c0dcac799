// The speech engine on real recorded speech through PocketSphinx.

#include "App/Base/Log.h"
#include "Platform/Audio/SampleRateAudioConverter.h"
#include "Platform/Linux/PocketSphinxSpeechService.h"
#include "Transcription/AppleSpeechEngine.h"
#include "Transcription/LiveSpeechStream.h"
#include "Transcription/TranscriptionError.h"
#include "support/SpeechTestData.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

using namespace SpeechTestData;

namespace {

// Wraps a new PocketSphinx service on modelRoot, so each call gets its own service and each engine
// loads its own model. No media reader is set, because these tests feed sample buffers directly.
SpeechPlatform realPlatform(const QString &modelRoot = PocketSphinxSpeechService::defaultModelRoot())
{
    SpeechPlatform platform;
    platform.speech = std::make_shared<PocketSphinxSpeechService>(modelRoot);
    platform.converters = SampleRateAudioConverter::factory();
    return platform;
}

// The rate and channel count of the raw test recordings, so buffers in this format need no
// conversion.
const AudioFormat kMono16k{16000, 1};

// Joins the sample vectors end to end in the order given.
std::vector<float> concat(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Waits for the shared log to finish writing. It then returns each line with its first 21
// characters removed and drops lines of 21 characters or fewer, so blank lines never appear.
QStringList logLines()
{
    Log::shared().waitForIdle();
    QStringList lines;
    for (const QString &line : TestSupport::readText(Log::shared().fileName()).split(QLatin1Char('\n'))) {
        if (line.size() > 21)
            lines.append(line.mid(21));
    }
    return lines;
}

// Waits for the future and returns the TranscriptionError that result() rethrows. A different
// exception type leaves this function. A successful future aborts the whole run through qFatal,
// which never returns, so no return statement follows.
template <typename T>
TranscriptionError expectTranscriptionError(QFuture<T> future)
{
    try {
        future.waitForFinished();
        future.result();
    } catch (const TranscriptionError &error) {
        return error;
    }
    qFatal("expected a TranscriptionError");
}

} // namespace

class TestSpeechEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Both checks name the missing package, so a machine without the data or model fails with
        // a reason.
        QVERIFY2(QFile::exists(goForwardPath()), "pocketsphinx-testdata is not installed");
        QVERIFY2(!realPlatform().speech->supportedLocales().isEmpty(), "pocketsphinx-en-us is not installed");
    }

    void locales()
    {
        AppleSpeechEngine engine(realPlatform());
        // The locale list comes from a second, separate service, so it does not depend on anything
        // the engine has loaded.
        const QList<SpeechLocale> supported = realPlatform().speech->supportedLocales();
        QCOMPARE(supported.first(),
                 (SpeechLocale{QStringLiteral("en_US"), QStringLiteral("en-US"), QStringLiteral("en")}));
        // Resolution accepts the BCP 47 form and a lower-case underscore form, and returns the
        // platform identifier for both.
        QCOMPARE(engine.resolveSupportedLocale(QStringLiteral("en-US"))->identifier, QStringLiteral("en_US"));
        QCOMPARE(engine.resolveSupportedLocale(QStringLiteral("en_us"))->identifier, QStringLiteral("en_US"));
        // Another English locale finds the first English model.
        QCOMPARE(engine.resolveSupportedLocale(QStringLiteral("en-GB"))->identifier, QStringLiteral("en_US"));
        // Unknown languages, "auto" and the empty string resolve to nothing.
        QVERIFY(!engine.resolveSupportedLocale(QStringLiteral("fr-FR")));
        QVERIFY(!engine.resolveSupportedLocale(QStringLiteral("auto")));
        QVERIFY(!engine.resolveSupportedLocale(QString()));
    }

    void prepareLoadsTheModelOnce()
    {
        AppleSpeechEngine engine(realPlatform());
        // The model is installed, only not loaded yet: nothing to download, so at launch the
        // indicator shows no "Preparing language model" while it loads.
        QCOMPARE(engine.needsDownload(QStringLiteral("en-US")).result(), false);
        // An unsupported locale also reports false.
        QCOMPARE(engine.needsDownload(QStringLiteral("fr-FR")).result(), false);
        // prepare runs twice for en-US and once for fr-FR. The four lines below must appear
        // consecutively from the first prewarm load: the load, its finish, a skip because the
        // model is loaded, and a skip for the unsupported locale.
        engine.prepare(QStringLiteral("en-US")).waitForFinished();
        QCOMPARE(engine.needsDownload(QStringLiteral("en-US")).result(), false);
        engine.prepare(QStringLiteral("en-US")).waitForFinished();
        engine.prepare(QStringLiteral("fr-FR")).waitForFinished();
        const QStringList lines = logLines();
        const qsizetype at = lines.indexOf(QStringLiteral("engine: prewarm loading speech model for en_US"));
        QVERIFY(at >= 0);
        QCOMPARE(lines.mid(at, 4), (QStringList{QStringLiteral("engine: prewarm loading speech model for en_US"),
                                                QStringLiteral("engine: prewarm model load finished"),
                                                QStringLiteral("engine: prewarm, model already loaded for en_US"),
                                                QStringLiteral("engine: prewarm skipped, locale fr-FR unsupported")}));
    }

    void batchTranscribesAnyCaptureFormat_data()
    {
        // Capture formats the recording is converted into before transcription. The engine must
        // convert each back to what the recogniser takes.
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("16 kHz mono, no conversion") << 16000.0 << 1;
        QTest::newRow("48 kHz stereo") << 48000.0 << 2;
        QTest::newRow("44.1 kHz mono") << 44100.0 << 1;
    }

    void batchTranscribesAnyCaptureFormat()
    {
        QFETCH(double, rate);
        QFETCH(int, channels);
        AppleSpeechEngine engine(realPlatform());
        // recordingOf is told the samples are at 16000 Hz and builds buffers in the requested
        // format.
        const Recording recording = recordingOf(readSamples(goForwardPath()), 16000, AudioFormat{rate, channels});
        const TranscriptionResult result = engine.transcribe(recording, QStringLiteral("en-US")).result();
        QCOMPARE(result.text, QStringLiteral("go forward ten meters"));
        QCOMPARE(result.localeIdentifier, QStringLiteral("en_US"));
    }

    void batchWritesItsLogLines()
    {
        AppleSpeechEngine engine(realPlatform());
        // Half-second buffers. The recording fills six of them, which the yielded line counts.
        const Recording recording = recordingOf(readSamples(goForwardPath()), 16000, kMono16k, 0.5);
        engine.transcribe(recording, QStringLiteral("en-US")).waitForFinished();
        const QStringList lines = logLines();
        // lastIndexOf picks this run's lines out of a log shared with earlier tests. Exactly nine
        // lines from there means nothing else is logged after the result length.
        const qsizetype at = lines.lastIndexOf(QStringLiteral("engine: resolving locale for en-US"));
        QVERIFY(at >= 0);
        const QStringList tail = lines.mid(at);
        QCOMPARE(tail.size(), 9);
        QCOMPARE(tail[1], QStringLiteral("engine: using locale en_US"));
        QCOMPARE(tail[2], QStringLiteral("engine: loading speech model for en_US"));
        QCOMPARE(tail[3], QStringLiteral("engine: model load finished"));
        QCOMPARE(tail[4], QStringLiteral("engine: analyzer format 1 ch, 16000 Hz, Float32"));
        QCOMPARE(tail[5], QStringLiteral("engine: analyzer started"));
        // Only the prefix is compared, because the remaining digits of the peak are not fixed.
        QVERIFY2(tail[6].startsWith(QStringLiteral("engine: yielded 6 of 6 buffers, converted peak 0.")),
                 qPrintable(tail[6]));
        QCOMPARE(tail[7], QStringLiteral("engine: finalize returned"));
        // 21 is the length of "go forward ten meters": 2 + 7 + 3 + 6 letters and 3 spaces.
        QCOMPARE(tail[8], QStringLiteral("engine: result length 21"));
    }

    void batchOfSilenceIsAnEmptyResult()
    {
        AppleSpeechEngine engine(realPlatform());
        // Two seconds of room noise with no words must fail with emptyResult rather than return
        // empty text.
        const Recording recording = recordingOf(roomNoise(2.0), 16000, kMono16k);
        const TranscriptionError error =
            expectTranscriptionError(engine.transcribe(recording, QStringLiteral("en-US")));
        QCOMPARE(error, TranscriptionError::emptyResult());
    }

    void unsupportedLocaleIsRefusedAsPassed()
    {
        AppleSpeechEngine engine(realPlatform());
        const Recording recording = recordingOf(readSamples(goForwardPath()), 16000, kMono16k);
        // The error keeps the identifier exactly as it was passed, underscore form included, for
        // both batch and stream.
        QCOMPARE(expectTranscriptionError(engine.transcribe(recording, QStringLiteral("fr_FR"))),
                 TranscriptionError::unsupportedLocale(QStringLiteral("fr_FR")));
        QCOMPARE(expectTranscriptionError(engine.beginStream(QStringLiteral("de-DE"), {})),
                 TranscriptionError::unsupportedLocale(QStringLiteral("de-DE")));
        // No model folder at all: nothing is supported.
        AppleSpeechEngine empty(realPlatform(TestSupport::testHome() + QStringLiteral("/no-models")));
        QCOMPARE(expectTranscriptionError(empty.beginStream(QStringLiteral("en-US"), {})),
                 TranscriptionError::unsupportedLocale(QStringLiteral("en-US")));
        // needsDownload stays false even when nothing is installed.
        QCOMPARE(empty.needsDownload(QStringLiteral("en-US")).result(), false);
    }

    void liveStreamsRecogniseAudiobookSpeech()
    {
        // One engine for the five clips, one stream each, as one user dictates one after another.
        AppleSpeechEngine engine(realPlatform());
        // Word errors and reference word counts are summed over all clips, so each clip weighs by
        // its length. For example, 20 errors over 100 reference words gives 0.20, within the 0.35
        // limit.
        int errors = 0;
        int total = 0;
        for (const Clip &clip : audiobookClips()) {
            const AppleSpeechEngine::StreamPtr stream =
                engine.beginStream(QStringLiteral("en-US"), {QStringLiteral("Dashwood")}).result();
            QCOMPARE(stream->localeIdentifier(), QStringLiteral("en_US"));
            // Captured at 48 kHz in 10 ms buffers, as a microphone delivers it.
            const Recording capture = recordingOf(readSamples(clip.path), 16000, AudioFormat{48000, 1}, 0.01);
            // Every buffer is fed in order before finish() waits for the text.
            for (const AudioPCMBufferPtr &buffer : capture.buffers)
                stream->feed(buffer);
            const QString text = stream->finish().result();
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(clip.path));
            QCOMPARE(text, text.simplified()); // one space between words and between utterances
            errors += wordErrors(words(clip.transcript), words(text));
            total += int(words(clip.transcript).size());
        }
        const double rate = double(errors) / total;
        qInfo("word error rate on the audiobook clips: %.1f%%", rate * 100);
        QVERIFY2(rate <= 0.35, qPrintable(QString::number(rate)));
        // PocketSphinx cannot be biased at run time: the log says so instead of claiming the hint.
        QVERIFY(logLines().contains(
            QStringLiteral("engine: 1 contextual terms ignored, the recogniser takes no vocabulary hints")));
        QVERIFY(!logLines().contains(QStringLiteral("engine: 1 contextual terms set")));
    }

    void utterancesJoinWithTheirSpace()
    {
        AppleSpeechEngine engine(realPlatform());
        const std::vector<float> speech = readSamples(goForwardPath());
        // 1.5 s of room noise between two copies of the sentence ends the first utterance, so the
        // two utterances must be joined by one space.
        const std::vector<float> samples = concat({speech, roomNoise(1.5), speech});
        const AppleSpeechEngine::StreamPtr stream = engine.beginStream(QStringLiteral("en-US"), {}).result();
        for (const AudioPCMBufferPtr &buffer : recordingOf(samples, 16000, kMono16k, 0.02).buffers)
            stream->feed(buffer);
        QCOMPARE(stream->finish().result(), QStringLiteral("go forward ten meters go forward ten meters"));
    }

    void streamFedNothingGivesEmptyText()
    {
        AppleSpeechEngine engine(realPlatform());
        const AppleSpeechEngine::StreamPtr stream = engine.beginStream(QStringLiteral("en-US"), {}).result();
        // A stream fed nothing finishes with an empty string, not an error.
        QCOMPARE(stream->finish().result(), QString());
    }

    void cancelAbandonsTheRunPromptly()
    {
        SpeechPlatform platform = realPlatform();
        AppleSpeechEngine engine(platform);
        const std::vector<float> speech = readSamples(goForwardPath());
        {
            const AppleSpeechEngine::StreamPtr stream = engine.beginStream(QStringLiteral("en-US"), {}).result();
            for (int i = 0; i < 150; ++i) { // 7 minutes of queued speech, a minute of decoding
                for (const AudioPCMBufferPtr &buffer : recordingOf(speech, 16000, kMono16k).buffers)
                    stream->feed(buffer);
            }
            QElapsedTimer timer;
            timer.start();
            // Timed from here, cancel, the ignored feed and the failing finish() must all complete
            // within 10 s, long before the queued speech could be decoded.
            stream->cancel();
            stream->feed(recordingOf(speech, 16000, kMono16k).buffers.first()); // ignored after cancel
            bool failed = false;
            // finish() on a cancelled stream throws a LocalizedError instead of returning text.
            try {
                stream->finish().result();
            } catch (const LocalizedError &) {
                failed = true;
            }
            QVERIFY(failed); // a cancelled run gives no text
            QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        }
        // The model is still usable afterwards.
        const AppleSpeechEngine::StreamPtr next = engine.beginStream(QStringLiteral("en-US"), {}).result();
        // After the cancelled stream's scope ends, the same engine must still transcribe a fresh
        // stream correctly.
        for (const AudioPCMBufferPtr &buffer : recordingOf(speech, 16000, kMono16k).buffers)
            next->feed(buffer);
        QCOMPARE(next->finish().result(), QStringLiteral("go forward ten meters"));
    }

    void twoStreamsRunAtOnce()
    {
        AppleSpeechEngine engine(realPlatform());
        const AppleSpeechEngine::StreamPtr first = engine.beginStream(QStringLiteral("en-US"), {}).result();
        // The second stream asks for bare "en", which resolves to the same model. Buffers are fed
        // to both alternately, and both finish() futures exist before either is waited on, so the
        // two runs overlap.
        const AppleSpeechEngine::StreamPtr second = engine.beginStream(QStringLiteral("en"), {}).result();
        const Recording capture = recordingOf(readSamples(goForwardPath()), 16000, AudioFormat{44100, 2}, 0.02);
        for (const AudioPCMBufferPtr &buffer : capture.buffers) {
            first->feed(buffer);
            second->feed(buffer);
        }
        QFuture<QString> a = first->finish();
        QFuture<QString> b = second->finish();
        QCOMPARE(a.result(), QStringLiteral("go forward ten meters"));
        QCOMPARE(b.result(), QStringLiteral("go forward ten meters"));
    }

    // The models are installed with the recogniser; all the engine ever does is load one, and
    // its lines say so. Runs last, over every line the tests above made the engine write.
    void theLogSpeaksOfLoadingNeverOfDownloading()
    {
        // A fresh engine with its own service begins one stream and cancels it without feeding
        // audio.
        AppleSpeechEngine engine(realPlatform());
        const AppleSpeechEngine::StreamPtr stream = engine.beginStream(QStringLiteral("en-US"), {}).result();
        stream->cancel();
        const QStringList lines = logLines();
        QVERIFY(lines.contains(QStringLiteral("engine: loading speech model for en_US")));
        // Only lines from the engine are checked, so other components' lines may mention
        // downloading.
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("engine:")))
                QVERIFY2(!line.contains(QLatin1String("download")), qPrintable(line));
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSpeechEngine)
#include "tst_speechengine.moc"
