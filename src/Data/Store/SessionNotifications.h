#pragma once

#include <QObject>

/// The one notification between subsystems: `quilletSessionSaved`, emitted on the GUI thread after a
/// dictation row was written and after all data was deleted. Pages reload when it arrives.
class SessionNotifications : public QObject
{
    Q_OBJECT
public:
    static SessionNotifications &shared();
    /// A channel of its own, for tests that must not reach the process-wide one.
    explicit SessionNotifications(QObject *parent = nullptr);

    /// Emits `quilletSessionSaved` on the GUI thread, whichever thread calls.
    void postSessionSaved();

Q_SIGNALS:
    void quilletSessionSaved();
};
