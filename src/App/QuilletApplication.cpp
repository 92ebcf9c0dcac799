/*
 * Names the application and runs a short launch: SingleInstance settles which process runs, its
 * reopen and quit signals are wired to this object, and the tray item is built last.
 */
#include "App/QuilletApplication.h"

#include "App/Log.h"
#include "App/SingleInstance.h"
#include "App/TrayItem.h"
#include "Main/MainWindowController.h"

#include <QFileInfo>

QuilletApplication::QuilletApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quillet"));
    setOrganizationName(QStringLiteral("Quillet"));
    setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    setDesktopFileName(QStringLiteral("quillet"));
    // A tray application keeps running with every window closed.
    setQuitOnLastWindowClosed(false);
}

QuilletApplication::~QuilletApplication() = default;

bool QuilletApplication::launch()
{
    // One running copy per user: a second start of this build hands "reopen" to the first.
    const QString executable = QFileInfo(applicationFilePath()).canonicalFilePath();
    // The canonical path resolves symbolic links, so starts through a link and through the file
    // itself give the same executable when the running copy compares them.
    m_instance = new SingleInstance(SingleInstance::defaultSocketPath(), executable, applicationVersion(), this);
    const bool relaunched = arguments().contains(SingleInstance::relaunchArgument());
    // On HandedOff the running copy shows its window, and this process leaves before building
    // anything.
    if (m_instance->claim(relaunched) == SingleInstance::Outcome::HandedOff)
        return false;
    connect(m_instance, &SingleInstance::reopenRequested, this, &QuilletApplication::reopen);
    // Queued, so the quit runs once control is back in the event loop, after the emitting handler
    // has returned.
    connect(m_instance, &SingleInstance::quitRequested, this, [](qint64) { QCoreApplication::quit(); },
            Qt::QueuedConnection);

    // Built only after the claim, so a process that hands off never shows a tray item.
    m_tray = new TrayItem(this);
    return true;
}

void QuilletApplication::reopen()
{
    MainWindowController::shared().show();
}
