#pragma once

#include "Platform/MediaPlayers.h"

#include <QDBusConnection>

/// Media players over MPRIS on the D-Bus session bus (`org.mpris.MediaPlayer2.*`): the bus lists the
/// players, `PlaybackStatus` says whether one plays, `Pause` and `Play` drive it. Every call carries
/// a time limit, so a player that hangs costs at most that long. GUI thread only.
class MprisPlayers : public MediaPlayers
{
public:
    static constexpr int defaultTimeoutMs = 1000;

    explicit MprisPlayers(const QDBusConnection &bus = QDBusConnection::sessionBus(), int timeoutMs = defaultTimeoutMs);

    QFuture<std::optional<QStringList>> players() override;
    QFuture<QString> playbackStatus(const QString &player) override;
    QFuture<bool> pause(const QString &player) override;
    QFuture<bool> play(const QString &player) override;

private:
    QFuture<bool> command(const QString &player, const QString &method);

    QDBusConnection m_bus;
    int m_timeoutMs;
};
