#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QEventLoop;
class QLocalServer;
class QLocalSocket;

/// One running Quillet per user, found through a local socket in the user's runtime folder (never by
/// process name).
///
/// A new process calls `claim()` before anything else:
/// - nobody listens: it becomes the running copy and answers later starts;
/// - the running copy is the same executable (path and version): the new process hands it "reopen"
///   and should exit (`Outcome::HandedOff`);
/// - the running copy is another executable, or the new process was started by a relaunch: it asks the
///   running copy to quit, waits until that copy has let go of the socket, and takes its place.
///
/// Signals fire on the thread that owns the object (the GUI thread); claim() runs that thread's
/// event loop while it waits.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Primary,   ///< this process is the running copy now
        HandedOff, ///< "reopen" was handed to the running copy; this process should exit
        Stopped,   ///< stopWaiting() ended the wait for the running copy; this process should exit
    };

    /// `socketPath` is the full path of the socket; `executable` and `version` identify this build.
    SingleInstance(QString socketPath, QString executable, QString version, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The argument a relaunched copy is started with: it takes over from the running copy.
    static QString relaunchArgument() { return QStringLiteral("--relaunch"); }
    /// Given with a relaunch, followed by a page's raw value: the new copy opens its main window at
    /// that page, as the window of the copy it replaces was open.
    static QString openPageArgument() { return QStringLiteral("--open-page="); }

    /// The default socket: "quillet-instance" in the user's runtime folder (XDG_RUNTIME_DIR).
    static QString defaultSocketPath();

    /// Settles which process runs. Waits until the running copy answers, however long that takes
    /// (it answers once its event loop runs, also while it opens its history), goes away, or
    /// stopWaiting() is called; the event loop runs meanwhile, user input aside, and answerLate()
    /// fires once the wait has lasted a few seconds. `forceTakeOver` (a relaunch) always asks a
    /// running copy to quit, even the same executable.
    Outcome claim(bool forceTakeOver);
    /// Ends the wait of a claim() under way (a quit asked meanwhile): it returns Outcome::Stopped.
    /// GUI thread, from an event that claim()'s wait delivers.
    void stopWaiting();

    /// Stops answering: the socket file is removed so that a new copy can take the name.
    void release();

Q_SIGNALS:
    /// Fires inside claim(), at most once, when the running copy has not answered within a few
    /// seconds (it is stopped, or its GUI thread is stuck): the wait goes on until it answers,
    /// goes away or stopWaiting() is called.
    void answerLate();
    /// Another start of the same executable: show the main window.
    void reopenRequested();
    /// Another copy (a different executable, or a relaunched one) has taken over: quit now.
    /// The socket was already released when this fires.
    void quitRequested(qint64 requesterPid);

private:
    /// One line from the running copy, or an empty object when none came, it was not JSON, or the
    /// wait was stopped. `slow` is called once, when the line is later than usual.
    QJsonObject readLine(QLocalSocket &socket, const std::function<void()> &slow);
    bool listen();
    void onNewConnection();
    void onRequest(QLocalSocket *socket);

    QString m_socketPath;
    QString m_executable;
    QString m_version;
    QLocalServer *m_server = nullptr;
    QEventLoop *m_waiting = nullptr; ///< the wait of claim() under way, if any
    bool m_stopped = false;
    bool m_lateTold = false;
};
