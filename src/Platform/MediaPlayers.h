#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

/// Media players on the desktop, addressed by their bus names. Every call is asynchronous and has a
/// time limit: a player that never answers gives the failure value once the limit has passed.
/// Results are delivered as finished futures; call and continue on the GUI thread.
class MediaPlayers
{
public:
    virtual ~MediaPlayers() = default;

    /// The players currently present; nothing when the bus itself cannot be reached.
    virtual QFuture<std::optional<QStringList>> players() = 0;
    /// "Playing", "Paused" or "Stopped"; empty when the player did not answer.
    virtual QFuture<QString> playbackStatus(const QString &player) = 0;
    /// True when the player accepted the command.
    virtual QFuture<bool> pause(const QString &player) = 0;
    virtual QFuture<bool> play(const QString &player) = 0;
};
