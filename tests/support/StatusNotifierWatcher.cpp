/*
 * Acts as the tray watcher on the session bus and walks item menus over D-Bus. start() exports
 * this object, whose adaptor answers the watcher interface, and claims the watcher's well-known
 * name. Items calling RegisterStatusNotifierItem are recorded through registerItem. The static
 * helpers call the menu interface on /MenuBar of a given service. GetLayout's answer is decoded by
 * readEntry and readChildren into MenuEntry trees, which find searches by label. click and
 * aboutToShow send Event and AboutToShow, each call with a 3 s timeout.
 */
#include "support/StatusNotifierWatcher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDateTime>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString menuPath = QStringLiteral("/MenuBar");

// Declared ahead because readEntry and readChildren call each other.
StatusNotifierWatcher::MenuEntry readEntry(const QDBusArgument &arg);

QList<StatusNotifierWatcher::MenuEntry> readChildren(const QDBusArgument &arg)
{
    QList<StatusNotifierWatcher::MenuEntry> children;
    // Children arrive as an array of variants, each wrapping another (id, properties, children)
    // structure, so the tree is read depth first.
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        children.append(readEntry(child.variant().value<QDBusArgument>()));
    }
    arg.endArray();
    return children;
}

StatusNotifierWatcher::MenuEntry readEntry(const QDBusArgument &arg)
{
    StatusNotifierWatcher::MenuEntry entry;
    QVariantMap properties;
    arg.beginStructure();
    arg >> entry.id >> properties;
    entry.children = readChildren(arg);
    arg.endStructure();
    // Underscores are dropped from labels, so "_Quit" is found as "Quit". When a property is
    // absent, visible and enabled default to true, toggle-state to 0, and the string properties to
    // empty.
    entry.label = properties.value(QStringLiteral("label")).toString().remove(QLatin1Char('_'));
    entry.visible = properties.value(QStringLiteral("visible"), true).toBool();
    entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    entry.toggleType = properties.value(QStringLiteral("toggle-type")).toString();
    entry.toggleState = properties.value(QStringLiteral("toggle-state"), 0).toInt();
    entry.childrenDisplay = properties.value(QStringLiteral("children-display")).toString();
    return entry;
}

} // namespace

StatusNotifierWatcher::StatusNotifierWatcher(QObject *parent)
    : QObject(parent)
{
    // The adaptor is parented to this object, and it is what ExportAdaptors publishes in start().
    new StatusNotifierWatcherAdaptor(this);
}

StatusNotifierWatcher::~StatusNotifierWatcher()
{
    stop();
}

void StatusNotifierWatcher::stop()
{
    // Does nothing unless start() succeeded, so a second call, or the destructor after a failed
    // start, has no effect.
    if (!m_registered)
        return;
    QDBusConnection::sessionBus().unregisterObject(watcherPath);
    QDBusConnection::sessionBus().unregisterService(watcherService);
    m_registered = false;
}

bool StatusNotifierWatcher::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is claimed; a bus that is not connected fails at
    // once.
    if (!bus.isConnected() || !bus.registerObject(watcherPath, this, QDBusConnection::ExportAdaptors))
        return false;
    m_registered = bus.registerService(watcherService);
    return m_registered;
}

void StatusNotifierWatcher::registerItem(const QString &serviceOrPath, const QString &sender)
{
    // Items may name themselves by service or by object path (then the sender is the service).
    const QString service = serviceOrPath.startsWith(QLatin1Char('/')) ? sender : serviceOrPath;
    // A service is kept once, but itemRegistered fires on every registration, repeats included.
    if (!m_items.contains(service))
        m_items.append(service);
    Q_EMIT itemRegistered(service);
}

QList<StatusNotifierWatcher::MenuEntry> StatusNotifierWatcher::menuOf(const QString &service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath, menuInterface, QStringLiteral("GetLayout"));
    // Parent id 0 (the root), depth -1 and an empty property list ask for the whole tree with
    // every property in one call.
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    // The reply holds a revision and then the layout; an error, a timeout or a short reply gives
    // an empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {};
    const MenuEntry root = readEntry(reply.arguments().at(1).value<QDBusArgument>());
    // Only the root's children are returned, so the list starts at the top-level entries.
    return root.children;
}

const StatusNotifierWatcher::MenuEntry *StatusNotifierWatcher::find(const QList<MenuEntry> &entries,
                                                                    const QString &label)
{
    // Depth first in menu order: an entry wins over its descendants and over later entries with
    // the same label. The returned pointer points into entries and is valid only while that list
    // lives.
    for (const MenuEntry &entry : entries) {
        if (entry.label == label)
            return &entry;
        if (const MenuEntry *inner = find(entry.children, label))
            return inner;
    }
    return nullptr;
}

bool StatusNotifierWatcher::click(const QString &service, int id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath, menuInterface, QStringLiteral("Event"));
    // The event carries the id, the name "clicked", a variant holding 0 and the current time in
    // seconds.
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
         << uint(QDateTime::currentSecsSinceEpoch());
    // True only for a normal reply; an error reply or a timeout gives false.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
}

void StatusNotifierWatcher::aboutToShow(const QString &service, int id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath, menuInterface, QStringLiteral("AboutToShow"));
    call << id;
    // The reply is ignored, errors included.
    QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
}

StatusNotifierWatcherAdaptor::StatusNotifierWatcherAdaptor(StatusNotifierWatcher *watcher)
    : QDBusAbstractAdaptor(watcher)
    , m_watcher(watcher)
{
    // The slots emit the adaptor's signals themselves rather than having the watcher's signals
    // relayed.
    setAutoRelaySignals(false);
}

void StatusNotifierWatcherAdaptor::RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
{
    // message.service() is the caller's unique bus name, which registerItem uses when the item
    // names itself by object path.
    m_watcher->registerItem(service, message.service());
    Q_EMIT StatusNotifierItemRegistered(service);
}

void StatusNotifierWatcherAdaptor::RegisterStatusNotifierHost(const QString &)
{
    // The host's name is ignored; isHostRegistered reports a host whatever was called.
    Q_EMIT StatusNotifierHostRegistered();
}
