/*
 * Gives the process one shared notification channel, made on first use and moved to the
 * application's thread, and posts its signal as a queued call so it is emitted on that thread.
 */
#include "Data/Store/SessionNotifications.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

SessionNotifications &SessionNotifications::shared()
{
    static SessionNotifications *instance = [] {
        auto *n = new SessionNotifications;
        // Where no application object exists yet, the channel stays on the thread that first asked
        // for it.
        if (QCoreApplication::instance())
            n->moveToThread(QCoreApplication::instance()->thread());
        return n;
    }();
    return *instance;
}

SessionNotifications::SessionNotifications(QObject *parent)
    : QObject(parent)
{
}

void SessionNotifications::postSessionSaved()
{
    // Queued, the emit waits for the event loop of the object's thread instead of running on the
    // caller's.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT quilletSessionSaved(); }, Qt::QueuedConnection);
}
