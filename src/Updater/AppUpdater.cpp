/*
 * Checks for a newer packaged version by running apt-cache policy for the package as a child
 * process. It parses the Installed and Candidate lines of the output into a Finding, then reports
 * the matching sentence through the log, the checked signal and an information dialog. m_process
 * is the only state: it is set while a check runs, which makes a second checkForUpdates a no-op.
 * finish clears it, so the finished and errorOccurred handlers report only once.
 */
#include "Updater/AppUpdater.h"

#include "App/Base/Log.h"
#include "App/Base/SharedSlot.h"
#include "Platform/Dialogs.h"

#include <QProcess>
#include <QRegularExpression>

AppUpdater &AppUpdater::shared()
{
    return SharedSlot<AppUpdater>::require("AppUpdater");
}

AppUpdater::AppUpdater(Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
{
}

AppUpdater::Finding AppUpdater::parsePolicy(const QString &output)
{
    // MultilineOption lets ^ match at each line start, so the indented lines are found anywhere in
    // the output; the first match is used.
    static const QRegularExpression installedLine(QStringLiteral("^\\s*Installed:\\s*(\\S+)"),
                                                  QRegularExpression::MultilineOption);
    static const QRegularExpression candidateLine(QStringLiteral("^\\s*Candidate:\\s*(\\S+)"),
                                                  QRegularExpression::MultilineOption);
    const QString installed = installedLine.match(output).captured(1);
    const QString candidate = candidateLine.match(output).captured(1);
    Finding finding;
    // A missing Installed line, as with empty output, counts as not packaged. For example,
    // Installed 1.2 with Candidate 1.3 gives available with candidate "1.3", while equal versions
    // give upToDate.
    if (installed.isEmpty() || installed == QLatin1String("(none)"))
        finding.kind = Finding::Kind::notPackaged;
    else if (candidate.isEmpty() || candidate == QLatin1String("(none)") || candidate == installed)
        finding.kind = Finding::Kind::upToDate;
    else {
        finding.kind = Finding::Kind::available;
        finding.candidate = candidate;
    }
    return finding;
}

QString AppUpdater::message(const Finding &finding)
{
    switch (finding.kind) {
    case Finding::Kind::upToDate: return QStringLiteral("Quillet is up to date.");
    case Finding::Kind::available:
        return QStringLiteral("Quillet ") + finding.candidate
               + QStringLiteral(" is available. Install it with your package manager.");
    case Finding::Kind::notPackaged:
        return QStringLiteral("This copy of Quillet was not installed by the package manager, so it cannot check for "
                              "updates.");
    // failed falls through to the generic sentence after the switch.
    case Finding::Kind::failed: break;
    }
    return QStringLiteral("Quillet could not check for updates.");
}

void AppUpdater::checkForUpdates()
{
    // One check at a time: a call while a process exists is ignored.
    if (m_process)
        return;
    m_process = new QProcess(this);
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        const QString output = QString::fromUtf8(m_process->readAllStandardOutput());
        // A crash or a nonzero exit becomes a default Finding, whose kind is failed.
        finish(status == QProcess::NormalExit && exitCode == 0 ? parsePolicy(output) : Finding{});
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that fails to start emits no finished signal, so that case is reported here.
        if (error == QProcess::FailedToStart)
            finish(Finding{});
    });
    // An argument vector, never a shell; the package manager's answer is only read.
    m_process->start(QStringLiteral("apt-cache"), {QStringLiteral("policy"), QStringLiteral("quillet")});
}

void AppUpdater::finish(const Finding &finding)
{
    if (!m_process)
        return;
    // deleteLater, not delete, because finish runs inside a signal sent by this very process.
    m_process->deleteLater();
    // Cleared first, so any later signal from this process stops at the guard above and a new
    // check may start.
    m_process = nullptr;
    const QString text = message(finding);
    Log::shared().append(QStringLiteral("app: update check, ") + text);
    Q_EMIT checked(text);
    m_dialogs.inform(QStringLiteral("Check for Updates"), text);
}
