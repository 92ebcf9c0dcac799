#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMutex>

/// A media player on the session bus, as a desktop player shows itself over MPRIS: a
/// `PlaybackStatus` property and `Pause` and `Play` methods on /org/mpris/MediaPlayer2. It runs on a
/// bus connection of its own. A silent player never answers anything; a slow one answers `Pause`
/// only after a delay.
class FakeMprisPlayer : public QDBusVirtualObject
{
    Q_OBJECT
public:
    /// Registers "org.mpris.MediaPlayer2.<name>"; `isRegistered()` tells whether that worked.
    explicit FakeMprisPlayer(const QString &name, const QString &status = QStringLiteral("Playing"));
    ~FakeMprisPlayer() override;

    bool isRegistered() const { return m_registered; }
    QString busName() const { return m_busName; }

    QString status() const;
    void setStatus(const QString &status);
    int pauseCalls() const;
    int playCalls() const;

    bool silent = false;
    int pauseReplyDelayMs = 0;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString m_busName;
    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_registered = false;
    mutable QMutex m_mutex; // messages may be handled on the bus thread
    QString m_status;
    int m_pauseCalls = 0;
    int m_playCalls = 0;
};
