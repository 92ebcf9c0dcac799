/*
 * Serves a fake MPRIS player as a virtual D-Bus object on a session-bus connection of its own, so
 * a test can watch what the code under test asks of a media player. handleMessage answers a
 * Properties.Get of PlaybackStatus from the stored status and handles Pause and Play. Each of
 * these two counts the call and changes the status. The status and both counters sit behind one
 * mutex, because messages may be handled on the bus thread while the test reads them from its own.
 * A delayed Pause reply is moved onto this object's thread and fired by a timer there.
 */
#include "support/FakeMprisPlayer.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace {

const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

// Each player takes a connection name made from its own name, so several fakes can run side by
// side. m_registered is true only when the connection, the object path and the service name all
// succeed; && stops at the first failure, so a failed object registration never claims the bus
// name.
FakeMprisPlayer::FakeMprisPlayer(const QString &name, const QString &status)
    : m_busName(QStringLiteral("org.mpris.MediaPlayer2.") + name)
    , m_connectionName(QStringLiteral("fake-mpris-") + name)
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    , m_status(status)
{
    m_registered = m_bus.isConnected() && m_bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this)
                   && m_bus.registerService(m_busName);
}

// Undoes the constructor's registrations in reverse order, then closes the private connection by
// the same name it was opened under.
FakeMprisPlayer::~FakeMprisPlayer()
{
    m_bus.unregisterService(m_busName);
    m_bus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QString FakeMprisPlayer::status() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

void FakeMprisPlayer::setStatus(const QString &status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

int FakeMprisPlayer::pauseCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_pauseCalls;
}

int FakeMprisPlayer::playCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_playCalls;
}

QString FakeMprisPlayer::introspect(const QString &) const
{
    return QStringLiteral("<interface name=\"org.mpris.MediaPlayer2.Player\">"
                          "<method name=\"Pause\"/><method name=\"Play\"/>"
                          "<property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/></interface>");
}

bool FakeMprisPlayer::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Returning true claims the message, so no error reply is sent either, and the caller waits
    // until its own timeout.
    if (silent)
        return true; // taken, never answered
    QDBusConnection bus(connection);
    const QString member = message.member();
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
        const QList<QVariant> args = message.arguments();
        // args.value() yields an empty QVariant for a missing argument, so a short Get call falls
        // through to false rather than indexing out of range.
        if (args.value(0).toString() != playerInterface || args.value(1).toString() != QLatin1String("PlaybackStatus"))
            return false;
        // Wrapping the status in QDBusVariant sends it with the 'v' signature that Properties.Get
        // returns.
        bus.send(message.createReply(QVariant::fromValue(QDBusVariant(status()))));
        return true;
    }
    if (message.interface() != playerInterface)
        return false;
    if (member == QLatin1String("Pause")) {
        {
            QMutexLocker lock(&m_mutex);
            ++m_pauseCalls;
        }
        const QDBusMessage reply = message.createReply();
        // The lambda holds copies of the connection and reply, so it can run after handleMessage
        // has returned. The status turns to Paused only when the reply goes out, so a slow player
        // still reports Playing until then.
        const auto answer = [this, bus, reply] {
            setStatus(QStringLiteral("Paused"));
            QDBusConnection(bus).send(reply);
        };
        // The counter has already been raised, so pauseCalls() counts a Pause that is received
        // even before it is answered.
        if (pauseReplyDelayMs > 0) {
            // Answer later from this object's thread, whichever thread handles the message.
            QMetaObject::invokeMethod(
                this, [this, answer] { QTimer::singleShot(pauseReplyDelayMs, this, answer); }, Qt::QueuedConnection);
        } else {
            answer();
        }
        return true;
    }
    if (member == QLatin1String("Play")) {
        {
            QMutexLocker lock(&m_mutex);
            ++m_playCalls;
        }
        // Play is always answered at once, whatever the Pause delay.
        setStatus(QStringLiteral("Playing"));
        bus.send(message.createReply());
        return true;
    }
    return false;
}
