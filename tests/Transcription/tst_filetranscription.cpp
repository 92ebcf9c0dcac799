// File transcription through FFmpeg on real speech, and files that must fail cleanly.

#include "App/Base/Log.h"
#include "Platform/Audio/SampleRateAudioConverter.h"
#include "Platform/Linux/FfmpegMediaFileReader.h"
#include "Platform/Linux/PocketSphinxSpeechService.h"
#include "Platform/PlatformError.h"
#include "Transcription/AppleSpeechEngine.h"
#include "Transcription/TranscriptionError.h"
#include "support/ResidentMemory.h"
#include "support/SpeechTestData.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <sndfile.h>

#include <mutex>
#include <vector>

namespace {

// Gathers what one transcribe() call produced. transcribe sets result only when the run returns,
// and sets error only when it throws, so it never sets both.
struct Outcome
{
    std::optional<TranscriptionResult> result;
    std::optional<QString> error;    // any failure's description
    bool transcriptionError = false; // the failure was a TranscriptionError
    // Set only when the failure was a TranscriptionError. Other LocalizedError failures leave it
    // empty and fill in only error.
    std::optional<TranscriptionError> asTranscriptionError;
    // Fractions in the order the callback delivered them. The tests expect each to lie in [0, 1]
    // and the last to be exactly 1.0.
    QList<double> progress;
};

class TestFileTranscription : public QObject
{
    Q_OBJECT

    QString m_dir;
    // One recogniser service is shared by every transcribe() call. Its model is therefore loaded
    // once for the whole run, and the last test can count that load in the log.
    std::shared_ptr<PocketSphinxSpeechService> m_speech = std::make_shared<PocketSphinxSpeechService>();

    QString path(const QString &name) const { return m_dir + QLatin1Char('/') + name; }

    // Runs ffmpeg with no stdin, errors-only logging and -y, so a rerun overwrites earlier media.
    // It returns true only on a normal exit with code 0 within 60 s. If ffmpeg cannot be started,
    // waitForFinished returns false.
    bool ffmpeg(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                                            QStringLiteral("error"), QStringLiteral("-y")}
                                                    + arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        // Writes the bytes as given under m_dir, truncating any file of that name.
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Silence written straight through libsndfile, a minute at a time.
    static bool writeSilence(const QString &file, int format, int sampleRate, qint64 frames)
    {
        // Writes mono zero samples in blocks of sampleRate * 60 frames, with a minimum of 60, and
        // stops at the first short write. For example, one-hertz.wav has rate 1, so 200000 frames
        // take 3333 writes of 60 and one of 20. The file is closed even after a failed write, and
        // the result is false if either step failed.
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = format;
        SNDFILE *out = sf_open(QFile::encodeName(file).constData(), SFM_WRITE, &info);
        if (!out)
            return false;
        const std::vector<short> block(size_t(std::max(1, sampleRate) * 60), 0);
        bool ok = true;
        for (qint64 left = frames; ok && left > 0;) {
            const sf_count_t count = sf_count_t(std::min<qint64>(left, qint64(block.size())));
            ok = sf_writef_short(out, block.data(), count) == count;
            left -= count;
        }
        return sf_close(out) == 0 && ok;
    }

    // Builds a fresh engine per call over the shared m_speech, with the sample-rate converter and
    // the FFmpeg reader, then blocks on the future. TranscriptionError is caught before its
    // LocalizedError base so that its value is kept too. Any other exception type leaves this
    // function.
    Outcome transcribe(const QString &file, const QString &locale = QStringLiteral("en-US"))
    {
        SpeechPlatform platform;
        platform.speech = m_speech;
        platform.converters = SampleRateAudioConverter::factory();
        platform.mediaReaders = FfmpegMediaFileReader::factory();
        AppleSpeechEngine engine(platform);
        Outcome outcome;
        // Guards outcome.progress so that concurrent callback invocations cannot append at the
        // same time.
        std::mutex mutex;
        QFuture<TranscriptionResult> future = engine.transcribeFile(file, locale, [&](double fraction) {
            std::lock_guard lock(mutex);
            outcome.progress.append(fraction);
        });
        try {
            // result() waits for the run and rethrows any exception the run stored.
            outcome.result = future.result();
        } catch (const TranscriptionError &error) {
            outcome.error = error.localizedDescription();
            outcome.asTranscriptionError = error;
        } catch (const LocalizedError &error) {
            outcome.error = error.localizedDescription();
        }
        return outcome;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // All generated media live in one folder under the test home, created before any ffmpeg or
        // libsndfile write.
        m_dir = TestSupport::testHome() + QStringLiteral("/media");
        QDir().mkpath(m_dir);
        const QString raw = SpeechTestData::goForwardPath();
        // speechIn reads the raw test recording as 16-bit little-endian 16 kHz mono. picture is
        // three seconds of 64x64 black video at 10 frames a second. quiet is an unbounded 22050 Hz
        // mono silence source, so every output that uses it needs -t.
        const QStringList speechIn{
            QStringLiteral("-f"),  QStringLiteral("s16le"), QStringLiteral("-ar"), QStringLiteral("16000"),
            QStringLiteral("-ac"), QStringLiteral("1"),     QStringLiteral("-i"),  raw};
        const QStringList picture{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("color=c=black:s=64x64:r=10:d=3")};
        const QStringList quiet{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("anullsrc=r=22050:cl=mono")};
        // Resampling to 44.1 kHz stereo makes the reader convert both the rate and the channel
        // count.
        QVERIFY(ffmpeg(speechIn + QStringList{"-ar", "44100", "-ac", "2", path("speech.wav")}));
        // A video whose first audio track is the speech and whose second is silence.
        QVERIFY(ffmpeg(picture + speechIn + quiet
                       + QStringList{"-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "mpeg4", "-c:a", "aac", "-t",
                                     "3", path("video.mkv")}));
        // A video-only file, used as the case with no audio track.
        QVERIFY(ffmpeg(picture + QStringList{"-c:v", "mpeg4", path("silent-video.mp4")}));
        QVERIFY(ffmpeg(quiet + QStringList{"-t", "2", path("silence.wav")}));
        // speech.m4a is a test case and also the source of truncated.m4a. speech.ts holds MPEG-1
        // Layer II audio in a transport stream and is the segment that local.m3u8 names.
        QVERIFY(ffmpeg(speechIn + QStringList{"-c:a", "aac", path("speech.m4a")}));
        QVERIFY(ffmpeg(speechIn + QStringList{"-c:a", "mp2", path("speech.ts")}));

        // One frame per second for 200000 seconds. The engine must reject this rate with the
        // no-audio-format error.
        QVERIFY(writeSilence(path(QStringLiteral("one-hertz.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 200000));

        write(QStringLiteral("notes.wav"), "These are my notes, not audio.\n");
        write(QStringLiteral("empty.mp3"), QByteArray());
        QFile m4a(path(QStringLiteral("speech.m4a")));
        QVERIFY(m4a.open(QIODevice::ReadOnly));
        // Keeps the first half of each file's bytes, so the container or header promises more than
        // is present.
        write(QStringLiteral("truncated.m4a"), m4a.readAll().left(int(m4a.size() / 2)));
        QFile wav(path(QStringLiteral("speech.wav")));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        write(QStringLiteral("truncated.wav"), wav.readAll().left(int(wav.size() / 2)));
    }

    void transcribesAudioAndVideo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("WAV, 44.1 kHz stereo") << "speech.wav";
        QTest::newRow("video, first of two audio tracks") << "video.mkv";
        QTest::newRow("AAC in MP4") << "speech.m4a";
    }

    void transcribesAudioAndVideo()
    {
        QFETCH(QString, file);
        const Outcome outcome = transcribe(path(file));
        // The error text becomes the failure message, so a failing row shows why it failed.
        QVERIFY2(outcome.result, qPrintable(outcome.error.value_or(QString())));
        QCOMPARE(outcome.result->text, QStringLiteral("go forward ten meters"));
        // The requested en-US comes back in its underscore form.
        QCOMPARE(outcome.result->localeIdentifier, QStringLiteral("en_US"));
        // The run must give more than two reports, each in [0, 1]. The last must be exactly 1.0
        // and the one before it below 1.0, so the run does not end on two completion reports.
        QVERIFY(outcome.progress.size() > 2);
        for (double fraction : outcome.progress)
            QVERIFY(fraction >= 0 && fraction <= 1);
        QCOMPARE(outcome.progress.last(), 1.0);
        QVERIFY(outcome.progress[outcome.progress.size() - 2] < 1.0);
    }

    void failsWithTheRightError_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("error");
        // Each row pairs a file and a locale with the exact user-facing text expected. The first
        // four texts are the TranscriptionError descriptions that tst_transcriptiontypes checks.
        QTest::newRow("video without audio") << "silent-video.mp4"
                                             << "en-US"
                                             << "That file has no audio to transcribe.";
        QTest::newRow("silence") << "silence.wav"
                                 << "en-US"
                                 << "No speech was recognised in the recording.";
        QTest::newRow("unsupported language")
            << "speech.wav"
            << "fr-FR"
            << "The language fr-FR is not supported by the speech engine on this computer.";
        QTest::newRow("1 Hz sample rate") << "one-hertz.wav"
                                          << "en-US"
                                          << "The speech engine did not offer a usable audio format.";
        QTest::newRow("text named .wav") << "notes.wav"
                                         << "en-US"
                                         << "The file could not be read as audio or video.";
        QTest::newRow("empty file") << "empty.mp3"
                                    << "en-US"
                                    << "The file could not be read as audio or video.";
        QTest::newRow("missing file") << "nowhere.wav"
                                      << "en-US"
                                      << "The file could not be opened.";
        // path(".") names m_dir itself, so this row asks to transcribe a directory.
        QTest::newRow("a folder") << "."
                                  << "en-US"
                                  << "The file could not be opened.";
    }

    void failsWithTheRightError()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        QFETCH(QString, error);
        // Every failure must be reported within 10 s, so no row may wait out a long decode.
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = transcribe(path(file), locale);
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.error.value_or(QString()), error);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed()) + QStringLiteral(" ms")));
    }

    void longFilesKeepMemoryFlat()
    {
        // Decoding outruns recognition many times over: unless the reader waits, the whole decoded
        // file piles up in memory (about 200 MB an hour).
        const QString file = path(QStringLiteral("three-hours.flac"));
        // Three hours at 16 kHz is 172,800,000 frames, which writeSilence writes as 180 blocks of
        // 960,000 frames.
        QVERIFY(writeSilence(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000, qint64(16000) * 3 * 3600));
        // Loading the model and running a short file first puts their one-time allocations into
        // the idle baseline, so the peak measures only the long file. This assumes at least one
        // locale is installed.
        const SpeechLocale locale = *m_speech->supportedLocales().begin();
        m_speech->load(locale);
        transcribe(path(QStringLiteral("silence.wav"))); // every library warmed up
        const qint64 idle = ResidentMemory::now();
        QElapsedTimer clock;
        clock.start();
        Outcome outcome;
        qint64 peak = 0;
        {
            ResidentMemory memory;
            outcome = transcribe(file);
            peak = memory.peak();
        }
        qInfo("3 hours of silence: %lld ms, idle %lld MB, peak %lld MB", clock.elapsed(), idle >> 20, peak >> 20);
        QCOMPARE(outcome.error.value_or(QString()), QStringLiteral("No speech was recognised in the recording."));
        QCOMPARE(outcome.progress.last(), 1.0);
        // Three hours of silence must still give over 100 progress reports, and resident memory
        // may grow by under 100 MB over idle. The whole decoded file would need roughly 600 MB.
        QVERIFY(outcome.progress.size() > 100);
        QVERIFY2(peak - idle < 100 * 1024 * 1024, qPrintable(QString::number((peak - idle) >> 20)));
    }

    void truncatedFilesEndCleanly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("MP4 cut in half") << "truncated.m4a";
        QTest::newRow("WAV cut in half") << "truncated.wav";
    }

    void truncatedFilesEndCleanly()
    {
        QFETCH(QString, file);
        const Outcome outcome = transcribe(path(file));
        // Either what could be read was transcribed, or the failure is reported; never a crash.
        QVERIFY(outcome.result.has_value() != outcome.error.has_value());
        // The first word of any text must be a prefix of the full sentence. An empty text gives an
        // empty first word, which passes.
        if (outcome.result)
            QVERIFY(QStringLiteral("go forward ten meters")
                        .startsWith(outcome.result->text.section(QLatin1Char(' '), 0, 0)));
    }

    void playlistsCannotReachOtherFilesOrUrls()
    {
        QTcpServer server;
        // A loopback server on a port chosen by the OS gives the remote entries a real address, so
        // any attempt to fetch them would arrive here.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1/speech.wav").arg(server.serverPort());
        // Names beside the playlist, in the forms FFmpeg itself would consider safe to follow.
        write(QStringLiteral("local.m3u8"),
              "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:3.0,\nspeech.ts\n#EXT-X-ENDLIST\n");
        write(
            QStringLiteral("remote.m3u8"),
            QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:3.0,\n%1\n#EXT-X-ENDLIST\n").arg(url).toUtf8());
        write(QStringLiteral("list.ffconcat"), "ffconcat version 1.0\nfile 'speech.wav'\n");
        // The same ffconcat syntax under a .txt name, pointing at the server's URL instead of a
        // neighbouring file.
        write(QStringLiteral("list.txt"), QStringLiteral("ffconcat version 1.0\nfile '%1'\n").arg(url).toUtf8());
        for (const QString &name : {QStringLiteral("local.m3u8"), QStringLiteral("remote.m3u8"),
                                    QStringLiteral("list.ffconcat"), QStringLiteral("list.txt")}) {
            // Every playlist, local or remote, must end in an error rather than a transcription.
            const Outcome outcome = transcribe(path(name));
            QVERIFY2(!outcome.result, qPrintable(name + QStringLiteral(": ") + outcome.result->text));
            QVERIFY2(outcome.error, qPrintable(name));
        }
        // No connection arriving within 200 ms shows that none of the four runs reached the
        // server.
        QVERIFY(!server.waitForNewConnection(200));
        QVERIFY(!server.hasPendingConnections());
    }

    // The tests above share one recogniser: the first file loads its model, and the log says it
    // loads it rather than downloading it.
    void theModelLoadsOnceAndTheLogSaysSo()
    {
        // Qt runs slots in declaration order, so this test runs after all the others. Because
        // m_speech kept its model throughout, the whole run's log must hold the file-engine
        // loading line exactly once.
        QVERIFY(transcribe(path(QStringLiteral("speech.wav"))).result);
        Log::shared().waitForIdle();
        const QString log = TestSupport::readText(Log::shared().fileName());
        QCOMPARE(log.count(QStringLiteral("engine: file, loading speech model for en_US\n")), 1);
        QVERIFY(!log.contains(QLatin1String("download")));
    }
};

} // namespace

// Runs the tests without a GUI application object. The moc include supplies the Q_OBJECT code for
// the class defined in this .cpp.
QTEST_GUILESS_MAIN(TestFileTranscription)
#include "tst_filetranscription.moc"
