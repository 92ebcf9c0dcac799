#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class AudioFilePlayer;

/// The one playback object: plays a stored dictation's recording, restarts, seeks and changes
/// speed (speeds keep their pitch). While a recording is loaded a 100 ms ticker refreshes the
/// position and unloads the recording once it has played to its end. GUI thread only.
///
/// Signals: `playingSessionIdChanged`, `progressChanged`, `currentTimeChanged`, `rateChanged`
/// when those values change, and `changed` after any of them (at most once per tick).
class RecordingPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr int tickMs = 100;

    /// The application's live instance (owned by its composition root); fatal when none is alive.
    static RecordingPlayer &shared();
    explicit RecordingPlayer(QObject *parent = nullptr);
    ~RecordingPlayer() override;

    /// Starts that dictation's recording, or stops it when it is the loaded one.
    void toggle(const QString &sessionId);
    /// Stops and unloads; safe with nothing loaded.
    void stop();
    /// Plays the loaded recording again from its start.
    void restart();
    /// 1 -> 1.5 -> 2 -> 1; any other speed goes to 1.
    void cycleRate();
    /// Moves the loaded recording to a fraction (clamped to 0...1) of its duration.
    void seek(double to);

    /// Id of the loaded dictation; empty when none.
    QString playingSessionId() const { return m_playingSessionId; }
    double progress() const { return m_progress; }
    double currentTime() const { return m_currentTime; }
    /// Kept from one recording to the next.
    float rate() const { return m_rate; }
    void setRate(float rate);
    /// The loaded recording's length in seconds; 0 when none.
    double duration() const;

Q_SIGNALS:
    void playingSessionIdChanged();
    void progressChanged();
    void currentTimeChanged();
    void rateChanged();
    void changed();

private:
    void tick();
    void refresh();
    void setPosition(double currentTime, double progress);

    std::unique_ptr<AudioFilePlayer> m_player;
    QTimer m_ticker;
    QString m_playingSessionId;
    double m_progress = 0;
    double m_currentTime = 0;
    float m_rate = 1.0f;
};
