#pragma once

#include "Platform/Audio/AudioFileReader.h"

#include <QIODevice>

#include <memory>

namespace soundtouch {
class SoundTouch;
}

/// An audio file as a stream of 32-bit float frames for an audio output, played at a tempo that
/// keeps the pitch (SoundTouch; tempo 1 passes the samples through untouched). Pulled by the
/// output on the thread that owns both.
class TempoStream : public QIODevice
{
    Q_OBJECT
public:
    /// Takes an open reader.
    explicit TempoStream(std::unique_ptr<AudioFileReader> reader, QObject *parent = nullptr);
    ~TempoStream() override;

    AudioFormat format() const { return m_reader->format(); }
    qint64 frames() const { return m_reader->frames(); }

    /// Restarts the stream at `frame` of the file, forgetting what was produced.
    void seekFrame(qint64 frame);
    void setTempo(double tempo);
    double tempo() const { return m_tempo; }

    /// The frame the stream was last started at, and how many output frames it produced since.
    qint64 startFrame() const { return m_startFrame; }
    qint64 producedFrames() const { return m_produced; }
    /// True once the whole file has been produced.
    bool finished() const { return m_finished; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 produce(float *out, qint64 frames);

    std::unique_ptr<AudioFileReader> m_reader;
    std::unique_ptr<soundtouch::SoundTouch> m_stretch;
    double m_tempo = 1.0;
    qint64 m_startFrame = 0;
    qint64 m_produced = 0;
    bool m_inputDone = false; // the reader has nothing more
    bool m_flushed = false;   // the stretcher was told so
    bool m_finished = false;
};
