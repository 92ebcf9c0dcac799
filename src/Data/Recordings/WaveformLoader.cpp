/*
 * Reads a recording's audio through AudioFileReader and keeps two process-wide caches keyed by
 * session id, one for durations and one for waveform points. A duration is cached even when the
 * file cannot be opened, so that 0 sticks. A failed waveform read is not cached, so the next call
 * tries again. The waveform takes the mean absolute value of the first channel over equal buckets
 * of frames, then scales it so the loudest bucket is 1.
 */
#include "Data/Recordings/WaveformLoader.h"

#include "Data/Recordings/AudioArchive.h"
#include "Platform/Audio/AudioFileReader.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, made on first use and never emptied, so entries last for the life of
// the process.
QHash<QString, QList<float>> &cache()
{
    static QHash<QString, QList<float>> values;
    return values;
}

QHash<QString, double> &durations()
{
    static QHash<QString, double> values;
    return values;
}

} // namespace

double WaveformLoader::duration(const QString &sessionId)
{
    const auto cached = durations().constFind(sessionId);
    if (cached != durations().constEnd())
        return *cached;
    AudioFileReader reader;
    // A file that cannot be opened gives 0, and that 0 is inserted below like any other duration.
    const double seconds = reader.open(AudioArchive::fileURL(sessionId)) ? reader.duration() : 0;
    durations().insert(sessionId, seconds);
    return seconds;
}

QList<float> WaveformLoader::samples(const QString &sessionId)
{
    const auto cached = cache().constFind(sessionId);
    if (cached != cache().constEnd())
        return *cached;
    AudioFileReader reader;
    if (!reader.open(AudioArchive::fileURL(sessionId)))
        return {};
    const qint64 frames = reader.frames();
    if (frames <= 0)
        return {};
    const std::vector<float> data = reader.read(frames);
    const int channels = reader.format().channelCount;
    // A read that delivers fewer samples than frames times channels returns empty and is not
    // cached.
    if (qint64(data.size()) != frames * channels)
        return {};

    // Example: 1000 frames give a bucket of 9 (1000 / 110), so 110 buckets cover frames 0 to 989
    // and the last 10 frames are left out. 50 frames give a bucket of 1, and the loop stops at
    // frame 50 with 50 points.
    const qint64 bucket = frames >= maxPoints ? frames / maxPoints : 1;
    QList<float> points;
    for (qint64 k = 0; k < maxPoints; ++k) {
        const qint64 from = k * bucket;
        const qint64 to = std::min(frames, (k + 1) * bucket);
        if (from >= to)
            break;
        double sum = 0;
        for (qint64 f = from; f < to; ++f)
            sum += std::fabs(data[size_t(f * channels)]);
        points.append(float(sum / double(to - from)));
    }
    // points is never empty here: frames > 0 makes the first bucket span at least one frame.
    const float peak = *std::max_element(points.cbegin(), points.cend());
    // Audio that is silent throughout keeps its zeros instead of being divided by 0.
    if (peak > 0) {
        for (float &p : points)
            p /= peak;
    }
    cache().insert(sessionId, points);
    return points;
}
