#include "Shell/QuilletApplication.h"

#include "App/Base/Log.h"
#include "App/Base/SingleInstance.h"
#include "Capture/Dictation/DictationController.h"
#include "Data/Backup/DataFolderLaunch.h"
#include "Data/Store/SessionStore.h"
#include "Data/Topics/TopicTagger.h"
#include "Main/Window/MainWindowController.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Shell/AppServices.h"
#include "Shell/TrayItem.h"

#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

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

QuilletApplication::~QuilletApplication()
{
    // The services hold the microphone, audio outputs, windows and bus connections: they go while
    // this object and the connections it tears down still exist. The tray item refers to them.
    delete m_tray;
    m_tray = nullptr;
    m_services.reset();
}

bool QuilletApplication::launch()
{
    // One running copy per user: a second start of this build hands "reopen" to the first, any
    // other build (or a relaunch) asks the running copy to quit and stays.
    const QString executable = QFileInfo(applicationFilePath()).canonicalFilePath();
    m_instance = new SingleInstance(SingleInstance::defaultSocketPath(), executable, applicationVersion(), this);
    const bool relaunched = arguments().contains(SingleInstance::relaunchArgument());
    if (m_instance->claim(relaunched) == SingleInstance::Outcome::HandedOff)
        return false;
    connect(
        m_instance, &SingleInstance::quitRequested, this, [](qint64) { QCoreApplication::quit(); },
        Qt::QueuedConnection);

    // Only the running copy may touch the data folder, and before the store opens it: a restore cut
    // short by a crash is finished or undone here, so the store never starts on an empty file.
    DataFolderLaunch::beforeStoreOpens();
    m_services = AppServices::desktop();
    QThreadPool::globalInstance()->start([] { DataFolderLaunch::afterStoreOpened(SessionStore::shared()); }, -1);
    connect(m_instance, &SingleInstance::reopenRequested, m_services->lifetime(), [this] { reopen(); });

    // Launch steps, in this order.
    OnboardingWindowController::shared().showIfNeeded();
    QTimer::singleShot(2000, m_services->lifetime(), [] { OnboardingWindowController::shared().showIfNeeded(); });
    DictationController::shared().activate();
    // The update check was built with the services; it only checks when asked.
    QTimer::singleShot(5000, m_services->lifetime(), [] { TopicTagger::shared().tagPending(); });

    // Asked before the item exists: once it registers, the tray host may be busy with it.
    const bool trayHost = QSystemTrayIcon::isSystemTrayAvailable();
    // The tray item comes last, so once it shows every launch step above has run.
    m_tray = new TrayItem(this);
    // Without a tray host (a bare X server, some desktops) the item shows nowhere and the app would
    // stay out of reach until started again.
    if (!trayHost) {
        Log::shared().append(QStringLiteral("app: no system tray on this desktop, opening the main window"));
        MainWindowController::shared().show();
    }
    return true;
}

void QuilletApplication::reopen()
{
    MainWindowController::shared().show();
}
