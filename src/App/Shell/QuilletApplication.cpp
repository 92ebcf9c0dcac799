#include "App/Shell/QuilletApplication.h"

#include "App/Base/Log.h"
#include "App/Base/SingleInstance.h"
#include "App/Shell/TrayItem.h"
#include "App/Shell/DesktopDictation.h"
#include "Capture/Dictation/DictationController.h"
#include "Capture/Audio/SoundPlayer.h"
#include "Data/Insights/TopicTagger.h"
#include "Platform/LocalModel/OpenAICompatibleModel.h"
#include "Refine/AppleFoundationRefiner.h"
#include "Main/Window/MainWindowController.h"
#include "Platform/Linux/LinuxPermissionChecks.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/PulseAudioHardware.h"
#include "Settings/OnboardingView.h"
#include "Settings/OnboardingWindowController.h"
#include "Platform/Linux/LinuxSpeechPlatform.h"
#include "Platform/SpeechPlatform.h"
#include "Updater/AppUpdater.h"

#include <QFileInfo>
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
    // The shared controllers hold the microphone, audio streams and windows, and refer to the
    // permission checks this object owns. Left to static destruction they would go after the
    // application object and the sound server connection it tears down (an abort inside libpulse
    // at exit), so they go first; so do the chimes' audio outputs.
    DictationController::installShared(nullptr);
    OnboardingWindowController::installShared(nullptr);
    SoundPlayer::shared().release();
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
    connect(m_instance, &SingleInstance::reopenRequested, this, &QuilletApplication::reopen);
    connect(m_instance, &SingleInstance::quitRequested, this, [](qint64) { QCoreApplication::quit(); },
            Qt::QueuedConnection);

    installServices();

    // Launch steps, in this order.
    OnboardingWindowController::shared().showIfNeeded();
    QTimer::singleShot(2000, this, [] { OnboardingWindowController::shared().showIfNeeded(); });
    DictationController::shared().activate();
    AppUpdater::shared();
    QTimer::singleShot(5000, this, [] { TopicTagger::shared().tagPending(); });

    // The tray item comes last, so once it shows every launch step above has run.
    m_tray = new TrayItem(this);
    return true;
}

void QuilletApplication::installServices()
{
    LinuxPlatform::install();

    SpeechPlatform::setShared(LinuxSpeechPlatform::create());

    m_audioHardware = std::make_shared<PulseAudioHardware>();
    m_permissionChecks = std::make_unique<LinuxPermissionChecks>(m_audioHardware);
    OnboardingWindowController::installShared(std::make_unique<OnboardingWindowController>(*m_permissionChecks));
    // One local model client serves cleanup and topic tagging.
    const auto model = std::make_shared<OpenAICompatibleModel>();
    TopicTagger::install(model);
    DictationController::installShared(DesktopDictation::makeController(m_audioHardware, *m_permissionChecks,
                                                                          std::make_shared<AppleFoundationRefiner>(model)));
}

void QuilletApplication::reopen()
{
    MainWindowController::shared().show();
}
