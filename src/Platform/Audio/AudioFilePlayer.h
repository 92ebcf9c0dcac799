#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAudioSink;
class TempoStream;

/// Plays one audio file through the default output, with a position that follows what is heard
/// (the output's queue is taken into account) and a speed that keeps the pitch. A stopped player
/// keeps its position; playing resumes there. GUI thread (Qt's audio output needs its event loop).
class AudioFilePlayer : public QObject
{
    Q_OBJECT
public:
    /// Opens a file; nothing, with the reason in `error`, when it cannot be read or played.
    static std::unique_ptr<AudioFilePlayer> open(const QString &path, QString *error, QObject *parent = nullptr);
    ~AudioFilePlayer() override;

    /// Starts or resumes; false with the reason in `error` when the output cannot start.
    bool play(QString *error = nullptr);
    void stop();
    /// True from `play()` until `stop()` or until the last sample has been heard.
    bool isPlaying() const;

    double duration() const;
    double currentTime() const;
    /// Moves to a time (clamped to the file); a playing player goes on playing from there.
    void setCurrentTime(double seconds);
    double rate() const;
    /// Applies at once, to what is heard next.
    void setRate(double rate);

private:
    AudioFilePlayer(std::unique_ptr<TempoStream> stream, QObject *parent);
    qint64 heardFrame() const;
    qint64 queuedFrames() const;
    void restartAt(qint64 frame);

    std::unique_ptr<TempoStream> m_stream;
    QAudioSink *m_sink = nullptr;
    bool m_playing = false;
};
