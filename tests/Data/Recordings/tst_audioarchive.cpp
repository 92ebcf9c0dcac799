// The recordings folder and the waveforms drawn from it, on real Core Audio Format files.
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Recordings/WaveformLoader.h"
#include "Data/Records/RecordId.h"
#include "Platform/Audio/AudioFileReader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>

namespace {

// Wraps interleaved samples in a shared buffer tagged with the given format; nothing checks that
// the sample count fits the channel count.
AudioPCMBufferPtr buffer(AudioFormat format, std::vector<float> samples)
{
    auto b = std::make_shared<AudioPCMBuffer>();
    b->format = format;
    b->samples = std::move(samples);
    return b;
}

// A mono recording whose frame f holds value(f).
template <typename F>
Recording monoRecording(qint64 frames, F value, qint64 perBuffer = 4096)
{
    Recording r;
    r.format = {16000, 1};
    // Splits the frames into buffers of perBuffer frames, with a shorter last one: 1000 frames at
    // 64 per buffer give 15 full buffers and one of 40. With 0 frames no buffer is appended.
    for (qint64 start = 0; start < frames; start += perBuffer) {
        std::vector<float> s;
        for (qint64 f = start; f < std::min(frames, start + perBuffer); ++f)
            s.push_back(value(f));
        r.buffers.append(buffer(r.format, std::move(s)));
    }
    // The duration comes from the frame count at the fixed 16 kHz rate, so 16000 frames give 1.0
    // s.
    r.duration = double(frames) / 16000;
    return r;
}

QString logText()
{
    // Waits until queued log lines are written, so the file read next holds what the code under
    // test just logged.
    Log::shared().waitForIdle();
    return TestSupport::readText(AppPaths::logFile());
}

} // namespace

class TestAudioArchive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test: with keepAudio removed, the setting is unset, which keepAudioSetting
    // relies on as the default that saves.
    void init() { Settings::shared().remove(Settings::keepAudio); }

    void roundTrip_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("16 kHz mono") << 16000.0 << 1;
        QTest::newRow("48 kHz stereo") << 48000.0 << 2;
    }

    void roundTrip()
    {
        QFETCH(double, rate);
        QFETCH(int, channels);
        const AudioFormat format{rate, channels};
        Recording recording;
        recording.format = format;
        std::vector<float> all;
        for (int b = 0; b < 3; ++b) {
            // The three buffers hold 1000, 1007 and 1014 frames, 3021 in all, times the channel
            // count for interleaved samples, so the buffers differ in length.
            std::vector<float> s(size_t(1000 + b * 7) * size_t(channels));
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = float(std::sin(double(all.size() + i) * 0.01) * 0.5);
            all.insert(all.end(), s.begin(), s.end());
            recording.buffers.append(buffer(format, s));
        }
        // This differs from the 3021 frames actually stored: the final check expects
        // WaveformLoader::duration to follow the file's frames, e.g. 3021 / 16000 = 0.1888 s for
        // 16 kHz mono.
        recording.duration = 0.2;
        const QString id = RecordId::make();
        AudioArchive::save(recording, id);

        const QString path = AudioArchive::fileURL(id);
        // The file is the id plus ".caf", directly inside the recordings folder.
        QCOMPARE(path, QDir(AppPaths::recordingsFolder()).filePath(id + QStringLiteral(".caf")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // "caff" is the Core Audio Format file signature.
        QCOMPARE(file.read(4), QByteArray("caff"));
        AudioFileReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.error()));
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.frames(), qint64(all.size()) / channels);
        QCOMPARE(reader.read(reader.frames()), all); // float samples, in capture order, unchanged
        QCOMPARE(WaveformLoader::duration(id), double(all.size() / size_t(channels)) / rate);
    }

    void keepAudioSetting()
    {
        const Recording r = monoRecording(100, [](qint64) { return 0.1f; });
        const QString kept = RecordId::make();
        AudioArchive::save(r, kept); // never set: saved
        QVERIFY(QFile::exists(AudioArchive::fileURL(kept)));
        Settings::shared().setBool(Settings::keepAudio, false);
        const QString dropped = RecordId::make();
        AudioArchive::save(r, dropped);
        QVERIFY(!QFile::exists(AudioArchive::fileURL(dropped)));
    }

    void emptyRecordingStillMakesAFile()
    {
        // No buffers at all: saving must still write a readable file with zero frames, and its
        // waveform is empty.
        Recording empty;
        empty.format = {16000, 1};
        const QString id = RecordId::make();
        AudioArchive::save(empty, id);
        AudioFileReader reader;
        QVERIFY(reader.open(AudioArchive::fileURL(id)));
        QCOMPARE(reader.frames(), 0);
        QCOMPARE(WaveformLoader::samples(id), QList<float>());
    }

    void unwritableFileIsLogged()
    {
        const QString id = RecordId::make();
        // Making a directory at the file's own path makes the save fail, which must be logged.
        QVERIFY(QDir().mkpath(AudioArchive::fileURL(id))); // a folder where the file should go
        AudioArchive::save(monoRecording(10, [](qint64) { return 0.f; }), id);
        // Only the prefix is checked; the reason after the comma is left free.
        QVERIFY(logText().contains(QStringLiteral("archive: could not save audio, ")));
    }

    // Ids come back from restored databases: only a UUID may name a file.
    void badIdsNeverReachAFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << QStringLiteral("../victim");
        QTest::newRow("two up") << QStringLiteral("../../Quillet/victim");
        QTest::newRow("absolute") << QDir(AppPaths::dataFolder()).filePath(QStringLiteral("victim"));
        // A valid UUID followed by a path must fail, so the check cannot just look at the start.
        QTest::newRow("uuid then escape") << RecordId::make() + QStringLiteral("/../../victim");
        // A trailing newline after a valid UUID must fail too, so the whole string has to match.
        QTest::newRow("uuid then newline") << RecordId::make() + QLatin1Char('\n');
        QTest::newRow("empty") << QString();
        QTest::newRow("not a uuid") << QStringLiteral("hello");
    }

    void badIdsNeverReachAFile()
    {
        QFETCH(QString, id);
        QVERIFY(AppPaths::ensureDataFolder());
        // A real, readable recording sits in the data folder, so an id that resolved to it would
        // find a file to read or delete.
        const QString victim = QDir(AppPaths::dataFolder()).filePath(QStringLiteral("victim.caf"));
        const QString real = RecordId::make();
        AudioArchive::save(monoRecording(300, [](qint64 f) { return f % 2 ? 0.5f : -0.5f; }), real);
        // QFile::copy does not overwrite, so any copy left by an earlier row goes first.
        QFile::remove(victim);
        QVERIFY(QFile::copy(AudioArchive::fileURL(real), victim)); // a readable recording outside the folder

        // A bad id maps to no path, so remove, samples and duration have nothing to act on.
        QCOMPARE(AudioArchive::fileURL(id), QString());
        AudioArchive::remove(id);
        QVERIFY(QFile::exists(victim));
        QCOMPARE(WaveformLoader::samples(id), QList<float>());
        QCOMPARE(WaveformLoader::duration(id), 0.0);
        // Snapshot of the data folder's files: saving under the bad id must add none.
        const QStringList before = QDir(AppPaths::dataFolder()).entryList(QDir::Files);
        AudioArchive::save(monoRecording(10, [](qint64) { return 0.f; }), id);
        QCOMPARE(QDir(AppPaths::dataFolder()).entryList(QDir::Files), before);
        QVERIFY(logText().contains(QStringLiteral("archive: could not save audio, the recording id is not a UUID")));
    }

    void removeAndSizes()
    {
        // Starts from an empty archive, since the other tests saved files into the same folder.
        AudioArchive::deleteAll();
        QCOMPARE(AudioArchive::totalBytes(), 0);
        const QString a = RecordId::make();
        const QString b = RecordId::make();
        AudioArchive::save(monoRecording(1000, [](qint64) { return 0.2f; }), a);
        AudioArchive::save(monoRecording(2000, [](qint64) { return 0.2f; }), b);
        // totalBytes is compared with the sizes on disk, headers included.
        const qint64 both = QFileInfo(AudioArchive::fileURL(a)).size() + QFileInfo(AudioArchive::fileURL(b)).size();
        QCOMPARE(AudioArchive::totalBytes(), both);
        AudioArchive::remove(a);
        AudioArchive::remove(a); // already gone: silent
        QCOMPARE(AudioArchive::totalBytes(), QFileInfo(AudioArchive::fileURL(b)).size());
        AudioArchive::deleteAll();
        AudioArchive::deleteAll(); // missing folder: silent
        QCOMPARE(AudioArchive::totalBytes(), 0);
        // deleteAll empties the folder but leaves it in place, even after a second call.
        QVERIFY(QDir(AppPaths::recordingsFolder()).exists());
    }

    void waveform_data()
    {
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<QList<float>>("expected"); // empty: check the shape only
        // 1000 frames: buckets of 9, the last 10 frames (made loud here) not looked at.
        QList<float> ramp;
        // Point k is (k + 1) / 110, so the ramp ends at exactly 1.0 for the loudest point.
        for (int k = 0; k < 110; ++k)
            ramp << float(k + 1) / 110;
        QTest::newRow("1000 frames") << qint64(1000) << ramp;
        QList<float> fifty;
        for (int k = 0; k < 50; ++k)
            fifty << float(k + 1) / 110 / (50.0f / 110);
        QTest::newRow("50 frames: one point each") << qint64(50) << fifty;
        // 110 frames: one frame per point and exactly 110 points.
        QTest::newRow("110 frames") << qint64(110) << ramp;
        // A negative count here only flags silence for 5000 frames; all-zero input must give 110
        // zeros, not NaN from the scaling.
        QTest::newRow("silent") << qint64(-5000) << QList<float>(110, 0.f);
    }

    void waveform()
    {
        QFETCH(qint64, frames);
        QFETCH(QList<float>, expected);
        const bool silent = frames < 0;
        frames = std::abs(frames);
        // Mirrors the expected bucketing: 1000 / 110 = 9 frames per point, so frames 990 to 999
        // are left over, and under 110 frames each frame is a point.
        const qint64 bucket = frames >= 110 ? frames / 110 : 1;
        const Recording r = monoRecording(
            frames,
            [&](qint64 f) {
                if (silent)
                    return 0.f;
                if (f >= bucket * 110)
                    return 1.0f; // past the last bucket: must not count
                // Each bucket's mean magnitude is (k + 1) / 110, whatever the sign.
                const float v = float(f / bucket + 1) / 110 * 0.5f;
                // The sign alternates, so a signed mean would be near zero and only the magnitude
                // gives the ramp.
                return f % 2 ? v : -v;
            },
            64);
        const QString id = RecordId::make();
        AudioArchive::save(r, id);
        const QList<float> points = WaveformLoader::samples(id);
        // The sizes must match first, so the loop can index expected.
        QCOMPARE(points.size(), expected.size());
        for (qsizetype i = 0; i < points.size(); ++i)
            QVERIFY2(std::fabs(points[i] - expected[i]) < 1e-5f,
                     qPrintable(QStringLiteral("point %1: %2 vs %3").arg(i).arg(points[i]).arg(expected[i])));
    }

    void waveformReadsChannelZero()
    {
        Recording r;
        r.format = {8000, 2};
        std::vector<float> s;
        for (int f = 0; f < 220; ++f) {
            // 220 frames give buckets of 2: the first 55 points are 0.1 and the last 55 are 0.2,
            // scaled to 0.5 and 1.0; the louder right channel would otherwise flatten both.
            s.push_back(f < 110 ? 0.1f : 0.2f); // left: quiet then loud
            s.push_back(0.9f);                  // right: ignored
        }
        r.buffers.append(buffer(r.format, s));
        r.duration = 220.0 / 8000;
        const QString id = RecordId::make();
        AudioArchive::save(r, id);
        const QList<float> points = WaveformLoader::samples(id);
        QCOMPARE(points.size(), 110);
        QCOMPARE(points.first(), 0.5f);
        QCOMPARE(points.last(), 1.0f);
    }

    void missingFilesAndCaches()
    {
        const QString id = RecordId::make();
        // Asked before the file exists: an empty waveform and a duration of 0.
        QCOMPARE(WaveformLoader::samples(id), QList<float>());
        QCOMPARE(WaveformLoader::duration(id), 0.0);
        AudioArchive::save(monoRecording(16000, [](qint64 f) { return f % 2 ? 0.3f : 0.1f; }), id);
        QCOMPARE(WaveformLoader::samples(id).size(), 110); // a failed waveform is tried again
        QCOMPARE(WaveformLoader::duration(id), 0.0);       // a duration of 0 stays cached
        AudioArchive::remove(id);
        QCOMPARE(WaveformLoader::samples(id).size(), 110); // served from the cache
    }
};

QTEST_GUILESS_MAIN(TestAudioArchive)
#include "tst_audioarchive.moc"
