/*
 * Writes interleaved float buffers to a CAF file through libsndfile; open() fixes the format, and
 * each write() must match it.
 */
#include "Platform/Audio/AudioFileWriter.h"

#include <QFile>

#include <sndfile.h>

AudioFileWriter::~AudioFileWriter()
{
    if (m_file)
        sf_close(m_file);
}

bool AudioFileWriter::open(const QString &path, const AudioFormat &format)
{
    // Reopening closes any earlier file first, and a failed open leaves no file, so later writes
    // are refused.
    if (m_file)
        sf_close(m_file);
    m_file = nullptr;
    if (!format.isValid()) {
        m_error = QStringLiteral("the recording has no audio format");
        return false;
    }
    SF_INFO info{};
    info.samplerate = int(format.sampleRate);
    info.channels = format.channelCount;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!m_file) {
        m_error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    m_format = format;
    return true;
}

bool AudioFileWriter::write(const AudioPCMBuffer &buffer)
{
    if (!m_file) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    // No conversion happens here: a buffer in any other format is an error.
    if (buffer.format != m_format) {
        m_error = QStringLiteral("a buffer is not in the file's format");
        return false;
    }
    const sf_count_t frames = buffer.frameLength();
    // A short write counts as failure, with the reason from this file's handle.
    if (sf_writef_float(m_file, buffer.samples.data(), frames) != frames) {
        m_error = QString::fromUtf8(sf_strerror(m_file));
        return false;
    }
    return true;
}
