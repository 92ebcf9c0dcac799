#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QAudioSink;

/// One short sound held in memory and played through the default output. Playing again while it
/// sounds starts it over from the beginning. GUI thread (Qt's audio output needs its event loop).
class ChimePlayer : public QObject
{
    Q_OBJECT
public:
    /// Decodes an audio file (a path or a Qt resource); nothing when it cannot be read.
    static std::unique_ptr<ChimePlayer> load(const QString &path, QObject *parent = nullptr);
    ~ChimePlayer() override;

    /// Rewinds and plays; returns at once.
    void play();
    /// True while the sound is coming out.
    bool isPlaying() const;
    double duration() const { return m_duration; }

private:
    ChimePlayer(QByteArray pcm, int sampleRate, int channels, QObject *parent);

    QByteArray m_pcm; // float32 interleaved
    QBuffer m_buffer;
    QAudioSink *m_sink = nullptr;
    double m_duration = 0;
};
