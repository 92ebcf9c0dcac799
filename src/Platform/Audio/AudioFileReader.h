#pragma once

#include "Platform/AudioBuffer.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct sf_private_tag;

/// Reads an audio file (Core Audio Format and whatever else libsndfile knows) as 32-bit float
/// interleaved samples. Not shared between threads.
class AudioFileReader
{
public:
    AudioFileReader() = default;
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader &) = delete;
    AudioFileReader &operator=(const AudioFileReader &) = delete;

    /// Opens a file on disk; false with libsndfile's reason in `error()`.
    bool open(const QString &path);
    /// Opens a file held in memory (a Qt resource, say); the bytes are kept while open.
    bool openBytes(const QByteArray &bytes);

    QString error() const { return m_error; }
    AudioFormat format() const { return m_format; }
    qint64 frames() const { return m_frames; }
    double duration() const { return m_format.sampleRate > 0 ? double(m_frames) / m_format.sampleRate : 0; }

    /// Up to `frames` frames from the current position; fewer at the end, none after it or on error.
    std::vector<float> read(qint64 frames);
    /// Moves to a frame; false when the file cannot seek there.
    bool seek(qint64 frame);

private:
    bool opened(sf_private_tag *file, int sampleRate, int channels, qint64 frames);
    void close();

    sf_private_tag *m_file = nullptr;
    QByteArray m_bytes;
    qint64 m_position = 0; // for reads from memory
    AudioFormat m_format;
    qint64 m_frames = 0;
    QString m_error;

    friend struct AudioFileReaderMemory;
};
