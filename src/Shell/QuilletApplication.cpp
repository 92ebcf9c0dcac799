#include "Shell/QuilletApplication.h"

#include "App/Async/DurableWork.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "App/Base/SingleInstance.h"
#include "App/Style/ApplicationAppearance.h"
#include "Capture/Dictation/DictationController.h"
#include "Data/Backup/DataFolderLaunch.h"
#include "Data/Store/HistoryOpen.h"
#include "Data/Store/SessionStore.h"
#include "Data/Topics/TopicTagger.h"
#include "Main/Window/MainWindowController.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Shell/AppServices.h"
#include "Shell/ProgressNotice.h"
#include "Shell/QuitSignals.h"
#include "Shell/RestoreProgress.h"
#include "Shell/StoreOpenMessage.h"
#include "Shell/TrayItem.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#include <cstdio>
#include <thread>

#include <unistd.h>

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
    shutdown();
}

void QuilletApplication::shutdown()
{
    // A start from here on finds nobody answering and becomes the running copy itself, instead of
    // handing "reopen" to a process that is going.
    if (m_instance)
        m_instance->release();
    // A backup or restore the user started is finished, not cut short: the windows go, and a small
    // one says what Quillet still does until it is done. Shown first, so the screen never looks as
    // if Quillet had gone while the process goes on.
    std::unique_ptr<ProgressNotice> notice;
    if (const QStringList finishing = DurableWork::running(); !finishing.isEmpty()) {
        Log::shared().append(QStringLiteral("app: quit waits, ") + finishing.constFirst());
        notice = std::make_unique<ProgressNotice>(finishing.constFirst());
        notice->setObjectName(QStringLiteral("quitProgress"));
        notice->showDrawn();
    }
    // The services hold the microphone, audio outputs, windows and bus connections: they go while
    // this object and the connections it tears down still exist. The tray item refers to them.
    delete m_tray;
    m_tray = nullptr;
    // The speech models are the bulk of the process's memory and take a while to free, piece by
    // piece, on a busy machine; the process ends right after this, so they stay until it does.
    if (m_services)
        m_speechToTheEnd = m_services->speech();
    m_services.reset();
    if (notice)
        waitForWorkTheUserStarted();
    notice.reset();
    DurableWork::waitForDone();
}

void QuilletApplication::waitForWorkTheUserStarted()
{
    // The event loop runs meanwhile, so the notice stays drawn; a quit asked again (a first quit
    // signal after "Quit Quillet") ends a round of it, not the wait.
    QEventLoop loop;
    QTimer check;
    connect(&check, &QTimer::timeout, &loop, [&loop] {
        if (DurableWork::running().isEmpty())
            loop.quit();
    });
    check.start(50);
    while (!DurableWork::running().isEmpty())
        loop.exec();
}

void QuilletApplication::leave(int status)
{
    // A quit asked again ends the process by its signal, on QuitSignals' thread, once what is being
    // stored is kept; this thread would race it to an end of its own.
    if (!QuitSignals::mayEndNormally()) {
        for (;;)
            ::pause();
    }
    Log::shared().waitForIdle();
    std::fflush(nullptr);
    ::_exit(status);
}

bool QuilletApplication::launch()
{
    // One running copy per user: a second start of this build hands "reopen" to the first, any
    // other build (or a relaunch) asks the running copy to quit and stays.
    const QString executable = QFileInfo(applicationFilePath()).canonicalFilePath();
    m_instance = new SingleInstance(SingleInstance::defaultSocketPath(), executable, applicationVersion(), this);
    const bool relaunched = arguments().contains(SingleInstance::relaunchArgument());
    // A logout or a kill ends this copy as its own Quit does, keeping what is being stored. Heard
    // from the start: a running copy that does not answer must not keep this one waiting past a quit.
    connect(new QuitSignals(this), &QuitSignals::received, this, [this](const QString &name) {
        Log::shared().append(QStringLiteral("app: ") + name + QStringLiteral(" received, quitting"));
        m_quitAsked = true; // the event loop may not run yet: quit() would then do nothing
        m_instance->stopWaiting();
        HistoryOpen::stopWaiting();
        QCoreApplication::quit();
    });

    // The notices below show before the services that draw everything in the user's appearance:
    // until those take over, one of the launch's own does. The desktop's preference is not asked
    // yet; under "system", they are light.
    std::unique_ptr<ApplicationAppearance> appearance;
    const auto launchAppearance = [&appearance] {
        if (!appearance)
            appearance = std::make_unique<ApplicationAppearance>(Settings::shared(), nullptr);
    };

    // A running copy that is stopped, or whose window thread is stuck, keeps this start waiting
    // for its answer: that shows, and a quit ends it.
    std::unique_ptr<ProgressNotice> unanswered;
    const QMetaObject::Connection late = connect(m_instance, &SingleInstance::answerLate, this, [&] {
        launchAppearance();
        unanswered =
            std::make_unique<ProgressNotice>(QStringLiteral("Waiting for another copy of Quillet to answer\u2026"));
        unanswered->setObjectName(QStringLiteral("answerProgress"));
        unanswered->showDrawn();
    });
    const SingleInstance::Outcome outcome = m_instance->claim(relaunched);
    disconnect(late);
    unanswered.reset();
    if (outcome != SingleInstance::Outcome::Primary)
        return false;
    // Both may come while the history opens, before there is a window to show or an event loop
    // to leave: each is then done once the launch has run.
    connect(
        m_instance, &SingleInstance::quitRequested, this,
        [this](qint64) {
            m_quitAsked = true;
            HistoryOpen::stopWaiting();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    connect(m_instance, &SingleInstance::reopenRequested, this, [this] {
        if (m_services)
            reopen();
        else
            m_reopenAsked = true;
    });
    launchAppearance();

    // The copy that ran the restore is going now; until this one is up, say what is happening.
    // Drawn before the slower steps below, which keep the event loop from running.
    RestoreProgress *progress = nullptr;
    if (relaunched) {
        progress = new RestoreProgress;
        progress->showDrawn();
    }

    ProgressNotice *opening = nullptr;
    openHistory(progress != nullptr, opening);
    appearance.reset(); // the services' own takes over before the notices are drawn again
    m_services = AppServices::desktop();
    const std::vector<HistoryOpen::Notice> storeNotices = HistoryOpen::sharedNotices();
    QThreadPool::globalInstance()->start([] { DataFolderLaunch::afterStoreOpened(SessionStore::shared()); }, -1);

    // Launch steps, in this order.
    OnboardingWindowController::shared().showIfNeeded();
    QTimer::singleShot(2000, m_services->lifetime(), [this, storeNotices] {
        OnboardingWindowController::shared().showIfNeeded();
        // Told after the last window of the launch has opened, so that none of them lies over it.
        for (const HistoryOpen::Notice &notice : storeNotices) {
            StoreOpenMessage::tellOnce(notice, m_services->dialogs(), Settings::shared());
            HistoryOpen::sharedTold(notice);
        }
    });
    DictationController::shared().activate();
    // The update check was built with the services; it only checks when asked.
    QTimer::singleShot(5000, m_services->lifetime(), [] { TopicTagger::shared().tagPending(); });

    // Asked before the item exists: once it registers, the tray host may be busy with it.
    const bool trayHost = QSystemTrayIcon::isSystemTrayAvailable();
    // The tray item comes last, so once it shows every launch step above has run.
    m_tray = new TrayItem(this);
    // Where the item shows nowhere, closing the window must not leave Quillet running out of sight.
    MainWindowController::shared().setTrayShown(
        [this] { return m_tray && m_tray->isShown() && QSystemTrayIcon::isSystemTrayAvailable(); });
    if (const std::optional<MainSection> page = pageToOpen()) {
        MainWindowController::shared().show(*page);
    } else if (m_reopenAsked) {
        reopen(); // another start asked for the window while this one opened the history
    } else if (!trayHost) {
        // Without a tray host (a bare X server, some desktops) the item shows nowhere and the app
        // would stay out of reach until started again.
        Log::shared().append(QStringLiteral("app: no system tray on this desktop, opening the main window"));
        MainWindowController::shared().show();
    }
    // Kept until the main window, where one opens, is on screen and drawn; else gone once the event
    // loop runs, when the tray item has taken its place.
    for (ProgressNotice *notice : {static_cast<ProgressNotice *>(progress), opening}) {
        if (notice)
            notice->closeWhenDrawn(MainWindowController::shared().window());
    }
    if (m_quitAsked)
        QTimer::singleShot(0, this, &QCoreApplication::quit);
    return true;
}

void QuilletApplication::openHistory(bool restoring, ProgressNotice *&notice)
{
    HistoryOpen::setProgress([this, restoring, &notice](HistoryOpen::Progress what) {
        if (restoring)
            return;
        const QString text = what == HistoryOpen::Progress::mending
                                 ? QStringLiteral("Mending the dictation history\u2026")
                                 : QStringLiteral("Waiting for another copy of Quillet to close\u2026");
        QMetaObject::invokeMethod(
            this,
            [&notice, text] {
                if (notice) {
                    notice->setText(text);
                    return;
                }
                notice = new ProgressNotice(text);
                notice->setObjectName(QStringLiteral("openProgress"));
                notice->showDrawn();
            },
            Qt::QueuedConnection);
    });
    std::atomic<bool> opened = false;
    QEventLoop loop;
    std::thread opener([&loop, &opened] {
        // Only the running copy may touch the data folder, and before the store opens it: a restore
        // cut short by a crash is finished or undone here, so the store never starts on an empty
        // file; one that another copy is finishing is waited for.
        DataFolderLaunch::beforeStoreOpens();
        SessionStore::shared();
        opened = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Nothing is typed into the notice. Another start is answered meanwhile, however long the
    // open takes: told to wait, or handed the window to show once there is one. A quit (asked by
    // another copy or a signal) leaves this loop early; the open goes on all the same, and the
    // launch ends before the quit is done.
    while (!opened)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    opener.join();
    HistoryOpen::setProgress({});
    // What the opener queued last, the notice among it, before the launch goes on.
    QCoreApplication::sendPostedEvents(this);
}

std::optional<MainSection> QuilletApplication::pageToOpen() const
{
    // Only a relaunch carries a page, and only one of the six names one.
    if (!arguments().contains(SingleInstance::relaunchArgument()))
        return std::nullopt;
    for (const QString &argument : arguments()) {
        if (argument.startsWith(SingleInstance::openPageArgument()))
            return MainSections::fromRawValue(argument.mid(SingleInstance::openPageArgument().size()));
    }
    return std::nullopt;
}

void QuilletApplication::reopen()
{
    MainWindowController::shared().show();
}
