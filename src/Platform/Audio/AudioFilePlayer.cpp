/*
 * Plays an audio file through the default output by letting a QAudioSink pull float frames from a
 * TempoStream that wraps an AudioFileReader. The player stores only whether it is playing. The
 * position is worked out from the stream's start frame plus the frames it has produced, less those
 * still queued in the sink, scaled by the tempo. Stopping, seeking and changing the rate each stop
 * the sink, reseek the stream to the frame heard and start again if it was playing, so the sink
 * never holds audio from an old position or tempo.
 */
#include "Platform/Audio/AudioFilePlayer.h"

#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Audio/TempoStream.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::open(const QString &path, QString *error, QObject *parent)
{
    auto reader = std::make_unique<AudioFileReader>();
    // An empty path is refused with its own message; any other failure passes on the reader's
    // libsndfile reason.
    if (path.isEmpty() || !reader->open(path)) {
        if (error)
            *error = path.isEmpty() ? QStringLiteral("the recording has no file") : reader->error();
        return nullptr;
    }
    auto stream = std::make_unique<TempoStream>(std::move(reader));
    // The constructor is private, so the player is built with new and wrapped, since make_unique
    // cannot reach it.
    return std::unique_ptr<AudioFilePlayer>(new AudioFilePlayer(std::move(stream), parent));
}

AudioFilePlayer::AudioFilePlayer(std::unique_ptr<TempoStream> stream, QObject *parent)
    : QObject(parent)
    , m_stream(std::move(stream))
{
    // The sink's format mirrors the file's rate and channel count with float samples, because
    // TempoStream hands out the file's interleaved 32-bit float frames unconverted.
    QAudioFormat format;
    format.setSampleRate(int(m_stream->format().sampleRate));
    format.setChannelCount(m_stream->format().channelCount);
    format.setSampleFormat(QAudioFormat::Float);
    m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
}

AudioFilePlayer::~AudioFilePlayer()
{
    // The sink is a QObject child and is deleted after m_stream is destroyed, so it is stopped
    // here to stop it pulling from the stream first.
    m_sink->stop();
}

bool AudioFilePlayer::play(QString *error)
{
    // Already playing with input left: nothing to do. A run that has reached the end is stopped
    // below and rewound.
    if (m_playing && !m_stream->finished())
        return true;
    if (m_playing)
        m_sink->stop();
    m_playing = false;
    if (m_stream->finished())
        m_stream->seekFrame(0); // played to the end: start over, as a fresh player would
    m_sink->start(m_stream.get());
    // Only an underrun is tolerated after start; any other error leaves the player stopped and
    // reports failure.
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        if (error)
            *error = QStringLiteral("the audio output could not be opened");
        m_sink->stop();
        return false;
    }
    m_playing = true;
    return true;
}

void AudioFilePlayer::stop()
{
    if (!m_playing)
        return;
    // The heard frame must be read while m_playing is still true and the sink still running, since
    // heardFrame() relies on both; seeking there discards what was produced but not yet heard, so
    // play() resumes where the listener stopped.
    const qint64 frame = heardFrame();
    m_sink->stop();
    m_playing = false;
    m_stream->seekFrame(frame);
}

bool AudioFilePlayer::isPlaying() const
{
    // While the stream still has input, the flag alone answers; only a finished stream needs the
    // sink's queue checked. Slack example: at 48000 Hz it is 240 frames.
    if (!m_playing || !m_stream->finished())
        return m_playing;
    // Everything is with the output: playing until it has been heard (the output's clock may
    // stop a hair short of the end, and a drained output has its whole buffer free).
    const qint64 slack = qint64(m_stream->format().sampleRate) / 200; // 5 ms
    const bool drained = m_sink->state() == QAudio::IdleState && m_sink->bytesFree() >= m_sink->bufferSize();
    return queuedFrames() > slack && !drained;
}

double AudioFilePlayer::duration() const
{
    return double(m_stream->frames()) / m_stream->format().sampleRate;
}

qint64 AudioFilePlayer::queuedFrames() const
{
    if (!m_playing)
        return 0;
    // The output's clock says how much of what it was given has been played.
    const qint64 played = m_sink->processedUSecs() * qint64(m_stream->format().sampleRate) / 1000000;
    return std::max<qint64>(0, m_stream->producedFrames() - played);
}

qint64 AudioFilePlayer::heardFrame() const
{
    if (!m_playing)
        return m_stream->startFrame();
    // Still flagged as playing but no longer heard means the whole file has been heard.
    if (!isPlaying())
        return m_stream->frames(); // everything produced has been heard: the end
    const qint64 heard = std::max<qint64>(0, m_stream->producedFrames() - queuedFrames());
    // Produced frames are output frames, so they are scaled by the tempo back to file frames.
    // Example: start 96000, produced 24000, queued 4800, tempo 1.5 gives 19200 heard times 1.5 =
    // 28800, so frame 124800.
    const qint64 frame = m_stream->startFrame() + qint64(std::llround(double(heard) * m_stream->tempo()));
    return std::clamp<qint64>(frame, 0, m_stream->frames());
}

double AudioFilePlayer::currentTime() const
{
    return double(heardFrame()) / m_stream->format().sampleRate;
}

void AudioFilePlayer::restartAt(qint64 frame)
{
    const bool wasPlaying = m_playing;
    if (m_playing) {
        m_sink->stop();
        m_playing = false;
    }
    // The stream is reseeked only once the sink has stopped; seekFrame clamps, and a target at the
    // end leaves the player stopped there instead of restarting.
    m_stream->seekFrame(frame);
    if (wasPlaying && !m_stream->finished())
        play();
}

void AudioFilePlayer::setCurrentTime(double seconds)
{
    // Seconds become file frames by rounding: 2.5 s at 44100 Hz gives frame 110250.
    restartAt(qint64(std::llround(seconds * m_stream->format().sampleRate)));
}

double AudioFilePlayer::rate() const
{
    return m_stream->tempo();
}

void AudioFilePlayer::setRate(double rate)
{
    // An unchanged rate is skipped so no restart, and no audible gap, happens.
    if (rate == m_stream->tempo())
        return;
    // The heard frame is taken before the tempo changes, because heardFrame() scales by the
    // current tempo and would misplace it under the new one.
    const qint64 frame = heardFrame();
    m_stream->setTempo(rate);
    restartAt(frame);
}
