#pragma once

#include <QObject>
#include <QString>

class Dialogs;
class QProcess;

/// The software-update hook. It only checks: Quillet is installed and updated through the system's
/// package manager, so a check asks it which version is installed and which one it offers, and
/// tells the user. It never downloads or runs anything.
class AppUpdater : public QObject
{
    Q_OBJECT
public:
    /// The application's updater, owned by the application's services.
    static AppUpdater &shared();

    /// Findings are told to the user through `dialogs`.
    explicit AppUpdater(Dialogs &dialogs, QObject *parent = nullptr);

    /// What a check found.
    struct Finding
    {
        enum class Kind { upToDate, available, notPackaged, failed };
        Kind kind = Kind::failed;
        QString candidate; ///< the version on offer, when one is newer
    };

    /// Reads `apt-cache policy` output for the package.
    static Finding parsePolicy(const QString &output);
    /// The sentence shown for a finding.
    static QString message(const Finding &finding);

    /// Starts a check now; `checked` follows with the finding's sentence and a window says it.
    void checkForUpdates();
    bool isChecking() const { return m_process != nullptr; }

Q_SIGNALS:
    void checked(const QString &message);

private:
    void finish(const Finding &finding);

    Dialogs &m_dialogs;
    QProcess *m_process = nullptr;
};
