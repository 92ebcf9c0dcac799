#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>

/// A stand-in for the desktop's tray host on a private session bus: it owns
/// org.kde.StatusNotifierWatcher, says a host is present and records the items that register, so a
/// test can reach a real application's tray item and its exported menu over D-Bus.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
public:
    explicit StatusNotifierWatcher(QObject *parent = nullptr);
    ~StatusNotifierWatcher() override;

    /// Registers the service and object on the session bus; false when another watcher runs.
    bool start();
    /// Leaves the bus: the desktop then has no tray host.
    void stop();
    bool isStarted() const { return m_registered; }

    /// Service names of the items registered so far (first entry first).
    QStringList items() const { return m_items; }

    /// One entry of an item's exported menu.
    struct MenuEntry
    {
        int id = 0;
        QString label;
        bool visible = true;
        bool enabled = true;
        QString toggleType;
        int toggleState = 0;
        QString childrenDisplay;
        QList<MenuEntry> children;
    };
    /// The menu layout of `service` (com.canonical.dbusmenu on /MenuBar).
    static QList<MenuEntry> menuOf(const QString &service);
    /// Finds an entry by label anywhere in the tree; null when absent.
    static const MenuEntry *find(const QList<MenuEntry> &entries, const QString &label);
    /// Sends a click on a menu entry.
    static bool click(const QString &service, int id);
    /// Asks the item to prepare a (sub)menu for display.
    static void aboutToShow(const QString &service, int id);

Q_SIGNALS:
    void itemRegistered(const QString &service);

private:
    friend class StatusNotifierWatcherAdaptor;
    void registerItem(const QString &serviceOrPath, const QString &sender);

    QStringList m_items;
    bool m_registered = false;
};

class StatusNotifierWatcherAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    explicit StatusNotifierWatcherAdaptor(StatusNotifierWatcher *watcher);

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return m_watcher->items(); }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    StatusNotifierWatcher *m_watcher;
};
