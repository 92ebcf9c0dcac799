/*
 * Decodes a whole audio file into interleaved 32-bit float samples held in memory, then replays
 * them through the default output. load reads and checks the file. The private constructor wraps
 * the bytes in a read-only buffer, works out the duration and creates the sink once. play stops
 * the sink, rewinds the buffer and starts again, so a chime that is cut short restarts from its
 * beginning.
 */
#include "Capture/Audio/ChimePlayer.h"

#include "Platform/Audio/AudioFileReader.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

std::unique_ptr<ChimePlayer> ChimePlayer::load(const QString &path, QObject *parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    AudioFileReader reader;
    if (!reader.openBytes(file.readAll()) || reader.frames() <= 0)
        return nullptr;
    const std::vector<float> samples = reader.read(reader.frames());
    if (samples.empty())
        return nullptr;
    // The floats are copied byte for byte into the array that m_buffer reads, so the vector can be
    // dropped when load returns.
    QByteArray pcm(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(float)));
    return std::unique_ptr<ChimePlayer>(
        new ChimePlayer(std::move(pcm), int(reader.format().sampleRate), reader.format().channelCount, parent));
}

ChimePlayer::ChimePlayer(QByteArray pcm, int sampleRate, int channels, QObject *parent)
    : QObject(parent)
    , m_pcm(std::move(pcm))
{
    // m_buffer holds a pointer to m_pcm, so the array must stay alive and unchanged for as long as
    // the buffer is used.
    m_buffer.setBuffer(&m_pcm);
    m_buffer.open(QIODevice::ReadOnly);
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    // Bytes divided by (4 bytes × channels) give frames, and frames divided by the rate give
    // seconds: 176400 bytes of stereo at 44100 Hz give 176400 / 8 / 44100 = 0.5 s.
    m_duration = double(m_pcm.size()) / double(sizeof(float) * size_t(channels)) / sampleRate;
    // Made now, so the first chime starts without delay.
    m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
}

ChimePlayer::~ChimePlayer()
{
    m_sink->stop();
}

void ChimePlayer::play()
{
    // Without the stop and the seek, a second play would go on from wherever the buffer had
    // stopped reading.
    m_sink->stop();
    m_buffer.seek(0);
    m_sink->start(&m_buffer);
}

bool ChimePlayer::isPlaying() const
{
    return m_sink->state() == QAudio::ActiveState;
}
