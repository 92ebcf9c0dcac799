#include "Shell/AppServices.h"

#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "App/Base/SingleInstance.h"
#include "App/Style/ApplicationAppearance.h"
#include "Capture/Audio/SoundPlayer.h"
#include "Capture/Desktop/IndicatorPanel.h"
#include "Capture/Desktop/MediaPauser.h"
#include "Capture/Desktop/NowPlayingControl.h"
#include "Capture/Dictation/DictationController.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Recordings/RecordingPlayer.h"
#include "Data/Store/AppRuleStore.h"
#include "Data/Store/DictionaryStore.h"
#include "Data/Store/SessionNotifications.h"
#include "Data/Store/SessionStore.h"
#include "Data/Topics/TopicTagger.h"
#include "Insertion/TextInserter.h"
#include "Main/FileTranscribe/FileTranscribeWindowController.h"
#include "Main/Window/MainWindowController.h"
#include "Main/Window/MainWindowState.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Platform/Linux/LinuxPermissionChecks.h"
#include "Platform/Linux/LinuxSpeechPlatform.h"
#include "Platform/Linux/MprisPlayers.h"
#include "Platform/Linux/PortalAppearance.h"
#include "Platform/Linux/PulseAudioHardware.h"
#include "Platform/Linux/X11AppCatalog.h"
#include "Platform/Linux/X11ClipboardHandover.h"
#include "Platform/Linux/X11GlobalKeySource.h"
#include "Platform/Linux/X11KeySynthesizer.h"
#include "Platform/Linux/X11WindowHints.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"
#include "Platform/LocalModel/OpenAICompatibleModel.h"
#include "Platform/Qt/QtClipboard.h"
#include "Platform/Qt/QtDialogs.h"
#include "Refine/AppleFoundationRefiner.h"
#include "Shell/DesktopDictation.h"
#include "Transcription/SupportedLanguages.h"
#include "Updater/AppUpdater.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QWidget>

AppServices::AppServices(Backends backends)
    : m_backends(std::move(backends))
{
    Q_ASSERT(m_backends.permissionChecks);
    Q_ASSERT(m_backends.dialogs);
    // The process-long services below this object exist before any of ours, so they outlive them.
    Log::shared();
    Settings::shared();
    SessionNotifications::shared();

    SpeechPlatform::setShared(m_backends.speech);
    m_appearance = std::make_unique<ApplicationAppearance>(Settings::shared(), m_backends.desktopAppearance.get());

    m_appRules.reset(std::make_unique<AppRuleStore>(SessionStore::shared()));
    m_dictionary.reset(std::make_unique<DictionaryStore>(SessionStore::shared()));
    m_recordingPlayer.reset(std::make_unique<RecordingPlayer>());
    m_sounds.reset(std::make_unique<SoundPlayer>(m_backends.soundsFolder, Settings::shared()));
    m_nowPlaying.reset(std::make_unique<NowPlayingControl>(m_backends.mediaPlayers.get()));
    m_mediaPauser.reset(std::make_unique<MediaPauser>(m_nowPlaying.get()));
    m_indicator.reset(std::make_unique<IndicatorPanel>(m_backends.windowHints.get()));
    m_inserter.reset(std::make_unique<TextInserter>(m_backends.keySynthesizer.get(), m_backends.clipboard.get()));
    m_tagger.reset(std::make_unique<TopicTagger>(m_backends.model, [] { return SessionStore::shared(); }));
    m_onboarding.reset(std::make_unique<OnboardingWindowController>(*m_backends.permissionChecks, Settings::shared()));
    m_dictation.reset(DesktopDictation::makeController(*this, m_backends.refiner));
    m_updater.reset(std::make_unique<AppUpdater>(*m_backends.dialogs));
    m_fileWindow.reset(std::make_unique<FileTranscribeWindowController>(*m_backends.dialogs));
    // The window itself is made on its first show; its pages take everything from this context.
    m_mainWindow.reset(std::make_unique<MainWindowController>(
        PageContext{
            .store = [] { return SessionStore::shared(); },
            .settings = Settings::shared(),
            .player = m_recordingPlayer.get(),
            .dialogs = *m_backends.dialogs,
            .now = [] { return QDateTime::currentDateTime(); },
            .notifications = SessionNotifications::shared(),
            .appCatalog = m_backends.appCatalog.get(),
            .dictionary = m_dictionary.get(),
            .appRules = m_appRules.get(),
            .topicTagger = m_tagger.get(),
            .audioHardware = m_backends.audioHardware,
            .hotkey = &m_dictation->hotkey(),
            .globalKeys = m_backends.globalKeys.get(),
            .practiceServices =
                [hardware = m_backends.audioHardware] { return PracticeController::desktopServices(hardware); },
            .loginItem = m_backends.loginItem.get(),
            .languages = [speech = m_backends.speech.speech] { return SupportedLanguages::available(speech); },
            .relaunch = [this] { return relaunch(); },
            .trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        },
        MainWindowState::shared(), m_backends.desktopAppearance.get()));
}

bool AppServices::relaunch() const
{
    // The restore ends where the user started it: the new copy opens its window at the page this
    // window shows, and only when this window is open.
    QStringList arguments;
    const QWidget *window = m_mainWindow ? m_mainWindow->window() : nullptr;
    if (window && window->isVisible() && !window->isMinimized())
        arguments.append(SingleInstance::openPageArgument()
                         + MainSections::rawValue(MainWindowState::shared().section()));
    return BackupManager::relaunch(arguments);
}

AppServices::~AppServices()
{
    // Reverse of construction, spelled out because it matters: windows, audio outputs and the
    // microphone go while the application object and its display and sound server connections
    // still exist (libpulse aborts when its objects outlive them), and each service goes before
    // the backends it was handed.
    m_lifetime.reset();
    m_mainWindow.reset();
    m_fileWindow.reset();
    m_updater.reset();
    m_dictation.reset();
    m_onboarding.reset();
    m_tagger.reset();
    // Once the windows are gone (a slow manager keeps none of them on screen), and while the
    // inserter still knows whether the user's own clipboard is due back.
    handOverClipboard();
    m_inserter.reset();
    m_indicator.reset();
    m_mediaPauser.reset();
    m_nowPlaying.reset();
    m_sounds.reset();
    m_recordingPlayer.reset();
    m_dictionary.reset();
    m_appRules.reset();
    SpeechPlatform::setShared({});
    m_appearance.reset();
    // m_backends goes last, as members do: the permission checks before the audio hardware.
}

void AppServices::handOverClipboard()
{
    if (!m_backends.clipboardHandover || !m_inserter)
        return;
    // The desktop clipboard holds one item.
    const ClipboardSnapshot keep = m_inserter->clipboardToKeep();
    if (keep.isEmpty())
        return;
    const ClipboardHandover::Outcome outcome = m_backends.clipboardHandover->handOver(keep.first());
    Log::shared().append(QStringLiteral("clipboard: at quit, ") + toString(outcome));
}

std::unique_ptr<AppServices> AppServices::desktop()
{
    Backends backends;
    // Each backend checks at use whether its desktop facility is there and degrades on its own.
    backends.appCatalog = std::make_unique<X11AppCatalog>();
    backends.desktopAppearance = std::make_unique<PortalAppearance>();
    backends.globalKeys = std::make_unique<X11GlobalKeySource>();
    backends.keySynthesizer = std::make_unique<X11KeySynthesizer>();
    backends.mediaPlayers = std::make_unique<MprisPlayers>();
    backends.clipboard = std::make_unique<QtClipboard>();
    backends.clipboardHandover = std::make_unique<X11ClipboardHandover>();
    backends.dialogs = std::make_unique<QtDialogs>();
    backends.windowHints = std::make_unique<X11WindowHints>();
    backends.loginItem = std::make_unique<XdgAutostartLoginItem>(QCoreApplication::applicationFilePath());
    backends.audioHardware = std::make_shared<PulseAudioHardware>();
    backends.permissionChecks = std::make_unique<LinuxPermissionChecks>(backends.audioHardware);
    backends.speech = LinuxSpeechPlatform::create();
    // One local model client serves cleanup and topic tagging.
    backends.model = std::make_shared<OpenAICompatibleModel>();
    backends.refiner = std::make_shared<AppleFoundationRefiner>(backends.model);
    return std::make_unique<AppServices>(std::move(backends));
}
