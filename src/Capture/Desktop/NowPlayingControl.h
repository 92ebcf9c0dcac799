#pragma once

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <optional>

class MediaPlayers;

/// The desktop's now-playing media, whatever program plays it: every media player on the session
/// bus. Pausing pauses each player that is playing and remembers exactly those, so playing again
/// resumes what was paused and nothing else. GUI thread only; every answer arrives as a future
/// that finishes within the media remote's time limits.
class NowPlayingControl : public QObject
{
    Q_OBJECT
public:
    /// `remote` may be null: then nothing is available.
    explicit NowPlayingControl(MediaPlayers *remote, QObject *parent = nullptr);

    /// The application's live instance (owned by its composition root); fatal when none is alive.
    static NowPlayingControl &shared();

    /// Whether players can be reached at all (the session bus answers). Tested once per process.
    QFuture<bool> available();
    /// Whether any player is playing; false on any failure.
    QFuture<bool> isPlaying();
    /// Pauses every playing player; true when at least one accepted.
    QFuture<bool> pause();
    /// Plays again the players the last `pause()` paused; true when at least one accepted.
    QFuture<bool> play();

private:
    QFuture<QStringList> playingPlayers();

    MediaPlayers *m_remote;
    std::optional<bool> m_functional;
    QStringList m_paused;
};
