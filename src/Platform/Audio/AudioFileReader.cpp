/*
 * Decodes an audio file through libsndfile into interleaved float frames, either from disk or from
 * a byte array held in memory. Both open paths first close any earlier file, then hand
 * libsndfile's result to opened(), which records the format and length or the error. Reading from
 * memory goes through AudioFileReaderMemory, whose static callbacks get the reader as libsndfile's
 * user pointer and move m_position over m_bytes, so those bytes and that position belong to the
 * open file until close().
 */
#include "Platform/Audio/AudioFileReader.h"

#include <QFile>

#include <sndfile.h>

#include <cstring>

// libsndfile's virtual I/O over the bytes the reader keeps.
struct AudioFileReaderMemory
{
    static sf_count_t length(void *user) { return static_cast<AudioFileReader *>(user)->m_bytes.size(); }

    static sf_count_t seek(sf_count_t offset, int whence, void *user)
    {
        auto *r = static_cast<AudioFileReader *>(user);
        // SEEK_SET keeps base 0. A target before the start or past the end returns -1 and leaves
        // the position unchanged: 1000 bytes, position 900, SEEK_CUR +200 gives 1100 and is
        // refused.
        sf_count_t base = 0;
        if (whence == SEEK_CUR)
            base = r->m_position;
        else if (whence == SEEK_END)
            base = r->m_bytes.size();
        const sf_count_t to = base + offset;
        if (to < 0 || to > r->m_bytes.size())
            return -1;
        r->m_position = to;
        return to;
    }

    static sf_count_t read(void *ptr, sf_count_t count, void *user)
    {
        auto *r = static_cast<AudioFileReader *>(user);
        // The count is clamped to the bytes left: with 1000 bytes at position 900, a request for
        // 256 copies 100.
        const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, r->m_bytes.size() - r->m_position));
        std::memcpy(ptr, r->m_bytes.constData() + r->m_position, size_t(n));
        r->m_position += n;
        return n;
    }

    // Files here are only opened for reading, so no byte is ever accepted.
    static sf_count_t write(const void *, sf_count_t, void *) { return 0; }
    static sf_count_t tell(void *user) { return static_cast<AudioFileReader *>(user)->m_position; }
};

AudioFileReader::~AudioFileReader()
{
    close();
}

void AudioFileReader::close()
{
    if (m_file)
        sf_close(m_file);
    m_file = nullptr;
    // Everything but m_error is reset, so a failure reason set in opened() survives its close()
    // and the reader can be opened again.
    m_bytes.clear();
    m_position = 0;
    m_format = {};
    m_frames = 0;
}

bool AudioFileReader::opened(SNDFILE *file, int sampleRate, int channels, qint64 frames)
{
    if (!file) {
        // With no handle, sf_strerror(nullptr) reports why the last open failed.
        m_error = QString::fromUtf8(sf_strerror(nullptr));
        close();
        return false;
    }
    // The handle is stored before the format check so that close() releases it when that check
    // fails.
    m_file = file;
    if (sampleRate <= 0 || channels <= 0) {
        m_error = QStringLiteral("the file has no audio format");
        close();
        return false;
    }
    m_format = AudioFormat{double(sampleRate), channels};
    m_frames = frames;
    m_error.clear();
    return true;
}

bool AudioFileReader::open(const QString &path)
{
    close();
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    return opened(file, info.samplerate, info.channels, info.frames);
}

bool AudioFileReader::openBytes(const QByteArray &bytes)
{
    close();
    m_bytes = bytes;
    // One static callback table serves every reader; passing this as the user pointer steers each
    // callback to the right one.
    static SF_VIRTUAL_IO io{&AudioFileReaderMemory::length, &AudioFileReaderMemory::seek, &AudioFileReaderMemory::read,
                            &AudioFileReaderMemory::write, &AudioFileReaderMemory::tell};
    SF_INFO info{};
    SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, this);
    return opened(file, info.samplerate, info.channels, info.frames);
}

std::vector<float> AudioFileReader::read(qint64 frames)
{
    std::vector<float> out;
    if (!m_file || frames <= 0)
        return out;
    // Sized for the whole request, then shrunk to the frames actually read; a negative count from
    // libsndfile leaves it empty.
    out.resize(size_t(frames) * size_t(m_format.channelCount));
    const sf_count_t got = sf_readf_float(m_file, out.data(), frames);
    out.resize(size_t(std::max<sf_count_t>(got, 0)) * size_t(m_format.channelCount));
    return out;
}

bool AudioFileReader::seek(qint64 frame)
{
    // sf_seek returns the frame reached or -1, so only landing exactly on the frame counts.
    return m_file && sf_seek(m_file, frame, SEEK_SET) == frame;
}
