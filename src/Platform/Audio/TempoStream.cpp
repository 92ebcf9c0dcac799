/*
 * Serves an AudioFileReader to an audio output as a pull-driven QIODevice of interleaved float
 * frames. readData() asks produce() for as many whole frames as fit; at tempo 1 samples are read
 * straight through, otherwise they pass through a SoundTouch stretcher fed in chunks. seekFrame()
 * resets reader, stretcher and counters together, and m_produced counts output frames since that
 * start, which a player uses to find what has been heard.
 */
#include "Platform/Audio/TempoStream.h"

#include <SoundTouch.h>

#include <algorithm>

// Output bytes are cast to float and handed to SoundTouch directly, which needs its sample type to
// be float.
static_assert(sizeof(soundtouch::SAMPLETYPE) == sizeof(float), "SoundTouch must work on float samples");

namespace {
constexpr qint64 readChunkFrames = 2048;
}

TempoStream::TempoStream(std::unique_ptr<AudioFileReader> reader, QObject *parent)
    : QIODevice(parent)
    , m_reader(std::move(reader))
    , m_stretch(std::make_unique<soundtouch::SoundTouch>())
{
    m_stretch->setSampleRate(uint(m_reader->format().sampleRate));
    m_stretch->setChannels(uint(m_reader->format().channelCount));
    // Speech: shorter sequences keep syllables crisp at 1.5x and 2x.
    m_stretch->setSetting(SETTING_SEQUENCE_MS, 40);
    m_stretch->setSetting(SETTING_SEEKWINDOW_MS, 15);
    m_stretch->setSetting(SETTING_OVERLAP_MS, 8);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered); // the output pulls what it needs, no more
}

TempoStream::~TempoStream() = default;

void TempoStream::seekFrame(qint64 frame)
{
    // The frame is clamped to the file; seeking to the end marks the stream finished at once.
    frame = std::clamp<qint64>(frame, 0, m_reader->frames());
    m_reader->seek(frame);
    // Clearing drops samples the stretcher still holds from the old position.
    m_stretch->clear();
    m_startFrame = frame;
    m_produced = 0;
    m_inputDone = frame >= m_reader->frames();
    m_flushed = false;
    m_finished = m_inputDone;
}

void TempoStream::setTempo(double tempo)
{
    m_tempo = tempo;
    m_stretch->setTempo(tempo);
}

qint64 TempoStream::bytesAvailable() const
{
    // Frames are made on demand, so a fixed 64 KiB is claimed while anything is left, telling the
    // output to keep reading; once finished only Qt's own count remains.
    return (m_finished ? 0 : 1 << 16) + QIODevice::bytesAvailable();
}

qint64 TempoStream::readData(char *data, qint64 maxSize)
{
    const qint64 frameBytes = qint64(sizeof(float)) * m_reader->format().channelCount;
    // Only whole frames are produced: stereo frames are 8 bytes, so 1000 bytes allowed gives 125
    // frames.
    const qint64 frames = maxSize / frameBytes;
    if (frames <= 0 || m_finished)
        return 0;
    const qint64 got = produce(reinterpret_cast<float *>(data), frames);
    m_produced += got;
    return got * frameBytes;
}

qint64 TempoStream::produce(float *out, qint64 frames)
{
    const int channels = m_reader->format().channelCount;
    if (m_tempo == 1.0) {
        const std::vector<float> samples = m_reader->read(frames);
        const qint64 got = qint64(samples.size()) / channels;
        std::copy(samples.begin(), samples.end(), out);
        // At tempo 1 a short read means the file has ended.
        if (got < frames)
            m_finished = true;
        return got;
    }
    qint64 produced = 0;
    while (produced < frames) {
        // Each pass drains the stretcher first; when it runs short, a flushed stretcher is drained
        // until empty, input that has ended is flushed once, and otherwise another chunk of 2048
        // frames is fed in.
        produced += m_stretch->receiveSamples(out + produced * channels, uint(frames - produced));
        if (produced >= frames)
            break;
        if (m_flushed) {
            if (m_stretch->numSamples() == 0) {
                m_finished = true;
                break;
            }
            continue;
        }
        if (m_inputDone) {
            m_stretch->flush();
            m_flushed = true;
            continue;
        }
        const std::vector<float> samples = m_reader->read(readChunkFrames);
        if (samples.empty()) {
            m_inputDone = true;
            continue;
        }
        m_stretch->putSamples(samples.data(), uint(samples.size() / size_t(channels)));
    }
    return produced;
}
