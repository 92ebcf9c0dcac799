#pragma once

#include <QFuture>
#include <QObject>

class NowPlayingControl;
class Settings;

/// Pauses whatever media plays when a dictation's recording starts and resumes exactly what it
/// paused when the recording ends, following the `pauseMediaEnabled` setting. GUI thread only.
class MediaPauser : public QObject
{
    Q_OBJECT
public:
    /// `control` may be null: then nothing is ever paused.
    explicit MediaPauser(NowPlayingControl *control, Settings *settings = nullptr, QObject *parent = nullptr);

    /// The application's live instance (owned by its composition root); fatal when none is alive.
    static MediaPauser &shared();

    /// Pauses what plays and remembers it, replacing what an earlier pass remembered. The future
    /// finishes when the pass is over (bounded by the players' time limits); it never fails.
    QFuture<void> pausePlayingMedia();
    /// Resumes what the last pass paused and forgets it; does not look at the setting. Arriving
    /// while a pass is still under way, it makes that pass leave (or put) the media playing.
    void resume();

    bool pausedSystemPlayer() const { return m_pausedSystemPlayer; }
    bool passRunning() const { return m_passRunning; }

private:
    bool enabled() const;
    void resumeSystemPlayer();

    NowPlayingControl *m_control;
    Settings *m_settings;
    bool m_pausedSystemPlayer = false;
    bool m_passRunning = false;
    bool m_resumeRequested = false;
    quint64 m_pass = 0;
};
