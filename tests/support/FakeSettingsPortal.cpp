/*
 * Fakes the desktop settings portal as a virtual object at the portal's path and well-known name,
 * on its own session-bus connection. handleMessage answers only a Read of the appearance
 * color-scheme, with the stored scheme nested in two variants. setScheme stores a new value and
 * broadcasts it through emitSettingChanged, so a later Read and the signal agree.
 */
#include "support/FakeSettingsPortal.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

FakeSettingsPortal::FakeSettingsPortal(uint scheme)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
    , m_scheme(scheme)
{
    // The object path is registered before the service name, and the name is claimed only if the
    // path registration succeeded.
    m_registered = m_bus.isConnected() && m_bus.registerVirtualObject(path, this) && m_bus.registerService(service);
}

FakeSettingsPortal::~FakeSettingsPortal()
{
    m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

void FakeSettingsPortal::setScheme(uint scheme)
{
    m_scheme = scheme;
    emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), scheme);
}

void FakeSettingsPortal::emitSettingChanged(const QString &group, const QString &key, uint value)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, settings, QStringLiteral("SettingChanged"));
    // The value goes out wrapped in QDBusVariant, so the signal's third argument carries the 'v'
    // signature declared in introspect().
    signal << group << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
    m_bus.send(signal);
}

QString FakeSettingsPortal::introspect(const QString &) const
{
    return QStringLiteral("<interface name=\"org.freedesktop.portal.Settings\"><method name=\"Read\">"
                          "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                          "<arg type=\"v\" direction=\"out\"/></method><signal name=\"SettingChanged\">"
                          "<arg type=\"s\"/><arg type=\"s\"/><arg type=\"v\"/></signal></interface>");
}

bool FakeSettingsPortal::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Returning false leaves any other interface or method unhandled by this object.
    if (message.interface() != settings || message.member() != QLatin1String("Read"))
        return false;
    const QList<QVariant> args = message.arguments();
    // Only the one key is answered; any other group or key is also left unhandled.
    if (args.value(0).toString() != QLatin1String("org.freedesktop.appearance")
        || args.value(1).toString() != QLatin1String("color-scheme"))
        return false;
    // The portal's Read answers a variant holding a variant.
    const QDBusVariant inner(QVariant::fromValue(m_scheme));
    // The reply is a variant whose content is another variant that holds the uint scheme.
    QDBusConnection(connection)
        .send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner)))));
    return true;
}
