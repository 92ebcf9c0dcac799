#pragma once

#include <QObject>

#include <thread>

/// SIGTERM (a logout, `kill`), SIGINT (Ctrl+C where Quillet was started from a terminal) and
/// SIGHUP (that terminal closed) end Quillet the way "Quit Quillet" does: the event loop quits,
/// and a dictation being stored, a backup being written, are finished first. A SIGINT or SIGHUP
/// the process was started ignoring (`nohup`, a script's `&`) stays ignored.
///
/// A second such signal is a quit that cannot wait (a logout sends SIGTERM and SIGHUP together,
/// a user presses Ctrl+C again): it removes what durable work leaves half-written
/// (DurableWork::abandon), waits a few seconds at most for a dictation being stored, logs why,
/// and ends the process by that signal's default action, whatever the GUI thread is doing. One
/// per process; the handlers stay installed while it lives, and what was there before comes back
/// when it goes.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    /// The name the log gives `number`: "SIGTERM", "SIGINT" or "SIGHUP".
    static QString nameOf(int number);

    /// For the end of a quit that has done its work: true when the process may now end as that
    /// quit says; false when a quit asked again came first and ends it by its signal (on the
    /// watcher's thread, once what is being stored is kept), which the caller leaves to it.
    /// Decided once per process, whichever asks first: a signal after true ends nothing. Any thread.
    static bool mayEndNormally();

Q_SIGNALS:
    /// The first signal came; `name` is "SIGTERM", "SIGINT" or "SIGHUP".
    void received(const QString &name);

private:
    void watch();

    std::thread m_watcher;
};
