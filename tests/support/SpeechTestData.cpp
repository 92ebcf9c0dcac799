/*
 * Loads speech from a fixed data directory and shapes it for the engine. audiobookClips pairs each
 * transcript line with its WAV path, readSamples turns raw or WAV s16le bytes into floats, and
 * recordingOf resamples those floats into a Recording of fixed-length buffers. roomNoise gives
 * repeatable quiet noise. words and wordErrors score a recognised text by word edit distance
 * against a transcript.
 */
#include "support/SpeechTestData.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace SpeechTestData {

QString dataDir()
{
    return QStringLiteral("/usr/share/pocketsphinx/test/data");
}

QString goForwardPath()
{
    return dataDir() + QStringLiteral("/goforward.raw");
}

QList<Clip> audiobookClips()
{
    QList<Clip> clips;
    QFile file(dataDir() + QStringLiteral("/librivox/transcription"));
    if (!file.open(QIODevice::ReadOnly))
        return clips;
    // A line reads "<s> text </s> (id)": capture 1 is the transcript and capture 2 the file stem,
    // so id x gives dataDir/librivox/x.wav; lines that don't match are skipped, and a missing file
    // gives an empty list.
    static const QRegularExpression line(QStringLiteral("^<s> (.*) </s> \\((.*)\\)$"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QRegularExpressionMatch match = line.match(in.readLine().trimmed());
        if (match.hasMatch())
            clips.append({dataDir() + QStringLiteral("/librivox/") + match.captured(2) + QStringLiteral(".wav"),
                          match.captured(1)});
    }
    return clips;
}

std::vector<float> readSamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // A RIFF file is cut down to its data chunk, and anything else is taken as headerless samples;
    // a RIFF file with no data chunk leaves bytes empty and so gives no samples.
    if (bytes.startsWith("RIFF") && bytes.size() > 12) {
        // Walk the chunks to "data".
        qsizetype at = 12;
        QByteArray data;
        while (at + 8 <= bytes.size()) {
            quint32 size;
            std::memcpy(&size, bytes.constData() + at + 4, 4);
            if (bytes.mid(at, 4) == "data") {
                data = bytes.mid(at + 8, size);
                break;
            }
            // Chunks are padded to even length, so an odd size skips one extra byte: a chunk of
            // size 5 advances 8 + 5 + 1 = 14 bytes.
            at += 8 + qsizetype(size) + (size & 1);
        }
        bytes = data;
    }
    // The integer division drops a trailing odd byte.
    std::vector<float> samples(size_t(bytes.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        qint16 value;
        std::memcpy(&value, bytes.constData() + i * 2, 2);
        // Dividing by 32768 maps -32768 to -1 and 32767 to just under 1.
        samples[i] = float(value) / 32768.0f;
    }
    return samples;
}

Recording recordingOf(const std::vector<float> &samples, double rate, AudioFormat format, double bufferSeconds)
{
    // ratio is output frames per input sample: 16000 Hz in and 48000 Hz out gives 3, so 16000
    // samples become 48000 frames, cut into buffers of 4800 with the default 0.1 s.
    const double ratio = format.sampleRate / rate;
    const size_t outFrames = size_t(double(samples.size()) * ratio);
    // At least one frame per buffer, so the loop always advances, even when bufferSeconds is tiny.
    const size_t perBuffer = std::max<size_t>(1, size_t(format.sampleRate * bufferSeconds));
    Recording recording;
    recording.format = format;
    for (size_t start = 0; start < outFrames; start += perBuffer) {
        auto buffer = std::make_shared<AudioPCMBuffer>();
        buffer->format = format;
        const size_t frames = std::min(perBuffer, outFrames - start);
        buffer->samples.resize(frames * size_t(format.channelCount));
        for (size_t f = 0; f < frames; ++f) {
            // Each output frame maps back to a fractional input position: with ratio 3, frame 4
            // sits at 1.333 and takes a third of the way from sample 1 to sample 2. Indices are
            // clamped to the last sample, and empty input gives no frames, so the loop never runs.
            const double at = double(start + f) / ratio;
            const size_t i = size_t(at);
            const double t = at - double(i);
            const float a = samples[std::min(i, samples.size() - 1)];
            const float b = samples[std::min(i + 1, samples.size() - 1)];
            const float value = float(a + (b - a) * t);
            for (int c = 0; c < format.channelCount; ++c)
                buffer->samples[f * size_t(format.channelCount) + size_t(c)] = value;
        }
        recording.buffers.append(buffer);
    }
    recording.duration = double(outFrames) / format.sampleRate;
    return recording;
}

std::vector<float> roomNoise(double seconds, double rate)
{
    std::vector<float> samples(size_t(seconds * rate));
    quint32 state = 12345;
    for (float &sample : samples) {
        // A linear congruential step from a fixed seed, so every call gives the same noise. The
        // top 24 bits scaled to [0, 1), centred and times 0.002 keep each sample within ±0.001.
        state = state * 1664525u + 1013904223u;
        sample = (float(state >> 8) / float(1u << 24) - 0.5f) * 0.002f;
    }
    return samples;
}

QStringList words(const QString &text)
{
    // After lower-casing, anything but letters and apostrophes separates words, so "Don't, stop!"
    // gives don't and stop.
    static const QRegularExpression separators(QStringLiteral("[^a-z']+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

int wordErrors(const QStringList &reference, const QStringList &hypothesis)
{
    // Edit distance over words, kept one row at a time. row[j] is the cost of turning the first i
    // reference words into the first j hypothesis words. The starting row counts j insertions.
    std::vector<int> row(size_t(hypothesis.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= reference.size(); ++i) {
        std::vector<int> next(row.size());
        next[0] = int(i);
        for (qsizetype j = 1; j <= hypothesis.size(); ++j) {
            const int substitution = row[size_t(j - 1)] + (reference[i - 1] == hypothesis[j - 1] ? 0 : 1);
            // The cheapest of a deletion, an insertion, or a substitution (free on a match). For
            // example, reference "a b c" against hypothesis "a c" gives 1.
            next[size_t(j)] = std::min({row[size_t(j)] + 1, next[size_t(j - 1)] + 1, substitution});
        }
        row = std::move(next);
    }
    // An empty reference gives the hypothesis length, and an empty hypothesis gives the reference
    // length.
    return row.back();
}

} // namespace SpeechTestData
