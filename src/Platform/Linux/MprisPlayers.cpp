/*
 * Talks to MPRIS media players over D-Bus. players lists the bus names under the MPRIS prefix,
 * playbackStatus reads a player's PlaybackStatus property, and play and pause call the player's
 * methods. Every request goes through call, which sends asynchronously with m_timeoutMs as its
 * limit and resolves a QFuture. Every player name is checked with isPlayerName before it becomes a
 * destination.
 */
#include "Platform/Linux/MprisPlayers.h"

#include "App/Async/Promises.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {

const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString mprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Sends `message` with a time limit and gives `convert(reply)`, or `failure` when the call fails or
// the time runs out.
template <typename T, typename Convert>
QFuture<T> call(QDBusConnection &bus, const QDBusMessage &message, int timeoutMs, T failure, Convert convert)
{
    // Resolves at once with `failure` when the bus is not connected, and no message is sent.
    auto promise = startedPromise<T>();
    QFuture<T> future = promise->future();
    if (!bus.isConnected()) {
        fulfil(*promise, failure);
        return future;
    }
    // The watcher has no parent: it deletes itself once the reply or the timeout arrives. Because
    // it is the connection's context, the handler goes with it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [promise, failure, convert](QDBusPendingCallWatcher *w) {
                         const QDBusMessage reply = w->reply();
                         // Any error reply, a timeout included, gives `failure`; only a method
                         // return is passed to `convert`.
                         fulfil(*promise, reply.type() == QDBusMessage::ReplyMessage ? convert(reply) : failure);
                         w->deleteLater();
                     });
    return future;
}

// Only well-formed player names reach the bus as destinations.
bool isPlayerName(const QString &name)
{
    // A name needs something after the prefix and must stay within the 255-character limit D-Bus
    // sets on bus names.
    return name.startsWith(mprisPrefix) && name.size() > mprisPrefix.size() && name.size() <= 255;
}

} // namespace

MprisPlayers::MprisPlayers(const QDBusConnection &bus, int timeoutMs)
    : m_bus(bus)
    , m_timeoutMs(timeoutMs)
{
}

QFuture<std::optional<QStringList>> MprisPlayers::players()
{
    const QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // A failed ListNames gives nothing. A successful one gives the player names, possibly none,
    // sorted so their order is stable.
    return call<std::optional<QStringList>>(m_bus, message, m_timeoutMs, std::nullopt,
                                            [](const QDBusMessage &reply) -> std::optional<QStringList> {
                                                QStringList players;
                                                const QStringList names = reply.arguments().value(0).toStringList();
                                                for (const QString &name : names) {
                                                    if (isPlayerName(name))
                                                        players << name;
                                                }
                                                players.sort();
                                                return players;
                                            });
}

QFuture<QString> MprisPlayers::playbackStatus(const QString &player)
{
    // An ill-formed name resolves at once to an empty status, the same as a failed call.
    if (!isPlayerName(player))
        return QtFuture::makeReadyFuture(QString());
    QDBusMessage message = QDBusMessage::createMethodCall(
        player, mprisPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << playerInterface << QStringLiteral("PlaybackStatus");
    return call<QString>(m_bus, message, m_timeoutMs, QString(), [](const QDBusMessage &reply) {
        // Get returns the property wrapped in a variant, so the string is unwrapped from the
        // QDBusVariant, giving e.g. `Playing` or `Paused`.
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    });
}

QFuture<bool> MprisPlayers::pause(const QString &player)
{
    return command(player, QStringLiteral("Pause"));
}

QFuture<bool> MprisPlayers::play(const QString &player)
{
    return command(player, QStringLiteral("Play"));
}

QFuture<bool> MprisPlayers::command(const QString &player, const QString &method)
{
    if (!isPlayerName(player))
        return QtFuture::makeReadyFuture(false);
    const QDBusMessage message = QDBusMessage::createMethodCall(player, mprisPath, playerInterface, method);
    // Any method return counts as success; its contents are not read.
    return call<bool>(m_bus, message, m_timeoutMs, false, [](const QDBusMessage &) { return true; });
}
