/*
 * Drives the widgets of other processes over the AT-SPI accessibility bus. bus() asks the session
 * bus for the accessibility bus's address once and opens a named connection that every later call
 * reuses. find() walks each application's accessible tree depth first, skipping elements that are
 * not showing, and hands each one to a visitor. waitFor() repeats that walk every 100 ms until
 * something matches or time runs out. enable(), press(), setText() and describe() are built on
 * these.
 */
#include "AccessibleControls.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTest>

#include <functional>
#include <optional>

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
// Index into the first 32-bit word of the state set that GetState returns; showing() tests only
// words[0].
constexpr int showingBit = 25; // ATSPI_STATE_SHOWING

struct Node
{
    QString service;
    QString path;
};

QDBusConnection bus()
{
    // A function-local static, so the address lookup and connectToBus run once per process. An
    // empty or unreachable address leaves the named connection unconnected, and enable() then
    // returns false.
    static const QString name = [] {
        QDBusMessage ask =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 10000);
        const QString address = reply.arguments().value(0).toString();
        QDBusConnection::connectToBus(address, QStringLiteral("quillet-a11y"));
        return QStringLiteral("quillet-a11y");
    }();
    return QDBusConnection(name);
}

QDBusMessage call(const Node &node, const QString &interface, const QString &method, const QVariantList &args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(args);
    // Blocks for up to 3 s. A failed call gives an error message with no arguments, so callers'
    // value(0) falls back to an empty string or false.
    return bus().call(message, QDBus::Block, 3000);
}

QVariant property(const Node &node, const QString &name)
{
    const QDBusMessage reply = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {accessibleInterface, name});
    // Properties.Get wraps the value in a QDBusVariant, which is unwrapped here.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QList<Node> children(const Node &node)
{
    QList<Node> out;
    const QDBusMessage reply = call(node, accessibleInterface, QStringLiteral("GetChildren"));
    // On error or an empty reply the list stays empty, so walk treats the node as a leaf.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    // Each child arrives as a structure of bus name and object path, read in that order.
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        QString service;
        QDBusObjectPath path;
        array.beginStructure();
        array >> service >> path;
        array.endStructure();
        out.append({service, path.path()});
    }
    array.endArray();
    return out;
}

QString roleName(const Node &node)
{
    return call(node, accessibleInterface, QStringLiteral("GetRoleName")).arguments().value(0).toString();
}

bool showing(const Node &node)
{
    const QDBusMessage reply = call(node, accessibleInterface, QStringLiteral("GetState"));
    if (reply.arguments().isEmpty())
        return false;
    QList<uint> words;
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array >> words;
    // A state set of any length other than two words counts as not showing. For example, words[0]
    // == 1u << 25 means showing.
    return words.size() == 2 && (words[0] & (1u << showingBit));
}

/// Walks every showing element of every application on the bus, depth first; `visit` gets each
/// with the name of its window and answers true to stop. The rows of lists and trees (a file
/// chooser's files) are left out.
std::optional<Node>
find(const std::function<bool(const Node &, const QString &role, const QString &name, const QString &window)> &visit)
{
    QStringList services = bus().interface()->registeredServiceNames().value();
    // Only unique names (those starting with ':') are kept, so an application that also holds a
    // well-known name is walked once.
    services.removeIf([](const QString &s) { return !s.startsWith(QLatin1Char(':')); });
    std::function<std::optional<Node>(const Node &, const QString &, int)> walk;
    walk = [&](const Node &node, const QString &window, int depth) -> std::optional<Node> {
        // The depth cap bounds recursion on very deep or looping trees.
        if (depth > 40)
            return std::nullopt;
        for (const Node &child : children(node)) {
            if (!showing(child))
                continue;
            const QString role = roleName(child);
            const QString name = property(child, QStringLiteral("Name")).toString();
            // At depth 0 the child sits directly under the application root. Its name, such as a
            // chooser titled "Back up all data", becomes the window for all its descendants.
            const QString inWindow = depth == 0 ? name : window;
            if (visit(child, role, name, inWindow))
                return child;
            // The container itself was already offered to visit; only its rows are skipped.
            if (role == QLatin1String("tree") || role == QLatin1String("table") || role == QLatin1String("list"))
                continue;
            // The first match in depth-first order ends the whole walk.
            if (const std::optional<Node> found = walk(child, inWindow, depth + 1))
                return found;
        }
        return std::nullopt;
    };
    for (const QString &service : std::as_const(services)) {
        if (const std::optional<Node> found =
                walk({service, QStringLiteral("/org/a11y/atspi/accessible/root")}, QString(), 0))
            return found;
    }
    return std::nullopt;
}

std::optional<Node> waitFor(const std::function<bool(const QString &, const QString &, const QString &)> &matches,
                            int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A do-while loop, so one walk happens even when timeoutMs is zero or negative.
    do {
        const std::optional<Node> found = find([&](const Node &, const QString &role, const QString &name,
                                                   const QString &window) { return matches(role, name, window); });
        if (found)
            return found;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

} // namespace

namespace AccessibleControls {

bool enable()
{
    // Without an accessibility bus this returns false before the session bus is touched.
    if (!bus().isConnected())
        return false;
    // What a screen reader does as it starts: programs that start from now on serve their widgets.
    QDBusMessage set =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled"),
                      QVariant::fromValue(QDBusVariant(true))});
    // Only the reply type is checked; the reply carries no result value to inspect.
    return QDBusConnection::sessionBus().call(set, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool press(const QString &name, const QString &window, int timeoutMs)
{
    const std::optional<Node> button = waitFor(
        [&](const QString &role, const QString &n, const QString &w) {
            // An empty window matches a button in any window.
            return role == QLatin1String("push button") && n == name && (window.isEmpty() || w == window);
        },
        timeoutMs);
    if (!button)
        return false;
    const QDBusMessage reply =
        call(*button, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {QVariant(0)});
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool setText(const QString &window, const QString &text, int timeoutMs)
{
    const std::optional<Node> field =
        waitFor([&](const QString &role, const QString &,
                    const QString &w) { return role == QLatin1String("text") && w == window; },
                timeoutMs);
    if (!field)
        return false;
    const QDBusMessage reply = call(*field, QStringLiteral("org.a11y.atspi.EditableText"),
                                    QStringLiteral("SetTextContents"), {QVariant(text)});
    // Success needs both a reply and a true result from SetTextContents.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

QStringList describe()
{
    QStringList lines;
    find([&lines](const Node &node, const QString &role, const QString &name, const QString &window) {
        lines << QStringLiteral("%1 | %2 \"%3\" (%4)").arg(window, role, name, node.path);
        // Returning false keeps the walk going, so every showing element becomes one line: window,
        // role, quoted name and object path.
        return false;
    });
    return lines;
}

} // namespace AccessibleControls
