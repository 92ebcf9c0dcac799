#pragma once

#include "Platform/AudioBuffer.h"

#include <QString>

struct sf_private_tag;

/// Writes a Core Audio Format file of 32-bit float samples in a given rate and channel count,
/// replacing any file of that name. The file is complete once the writer is destroyed.
class AudioFileWriter
{
public:
    AudioFileWriter() = default;
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter &) = delete;
    AudioFileWriter &operator=(const AudioFileWriter &) = delete;

    /// False with libsndfile's reason in `error()`.
    bool open(const QString &path, const AudioFormat &format);
    /// Appends one buffer, which must be in the file's format.
    bool write(const AudioPCMBuffer &buffer);
    QString error() const { return m_error; }

private:
    sf_private_tag *m_file = nullptr;
    AudioFormat m_format;
    QString m_error;
};
