#pragma once

#include "App/Base/SharedSlot.h"
#include "Platform/AppCatalog.h"
#include "Platform/AudioHardware.h"
#include "Platform/Clipboard.h"
#include "Platform/ClipboardHandover.h"
#include "Platform/DesktopAppearance.h"
#include "Platform/Dialogs.h"
#include "Platform/GlobalKeySource.h"
#include "Platform/KeySynthesizer.h"
#include "Platform/LanguageModel.h"
#include "Platform/LoginItem.h"
#include "Platform/MediaPlayers.h"
#include "Platform/PermissionChecks.h"
#include "Platform/SpeechPlatform.h"
#include "Platform/WindowHints.h"

#include <QObject>

#include <memory>

class AppRuleStore;
class ApplicationAppearance;
class AppUpdater;
class DictationController;
class DictionaryStore;
class FileTranscribeWindowController;
class IndicatorPanel;
class MainWindowController;
class MediaPauser;
class NowPlayingControl;
class OnboardingWindowController;
class RecordingPlayer;
class Refiner;
class SoundPlayer;
class TextInserter;
class TopicTagger;

/// The one owner of every process-wide service: it builds them in dependency order, makes each
/// `X::shared()` answer into its instance, and tears them down in reverse in its destructor, which
/// must run while the application object (and with it the display and sound server connections)
/// still exists. Log, Settings, SessionStore and SessionNotifications sit below it: they hold no
/// device, window or bus connection and live for the whole process. GUI thread only.
class AppServices
{
public:
    /// What the services stand on. A null facility is missing here; the services over it report
    /// failure instead of acting.
    struct Backends
    {
        std::unique_ptr<AppCatalog> appCatalog;
        std::unique_ptr<DesktopAppearance> desktopAppearance;
        std::unique_ptr<GlobalKeySource> globalKeys;
        std::unique_ptr<KeySynthesizer> keySynthesizer;
        std::unique_ptr<MediaPlayers> mediaPlayers;
        std::unique_ptr<Clipboard> clipboard;
        /// Gives what Quillet has on the clipboard to the desktop's clipboard manager as the
        /// services go, so a quit does not empty the clipboard.
        std::unique_ptr<ClipboardHandover> clipboardHandover;
        /// File choosers, confirmations and alerts; required.
        std::unique_ptr<Dialogs> dialogs;
        std::unique_ptr<WindowHints> windowHints;
        /// Start at login.
        std::unique_ptr<LoginItem> loginItem;
        std::shared_ptr<AudioHardware> audioHardware;
        /// Checks the permissions on `audioHardware`; required.
        std::unique_ptr<PermissionChecks> permissionChecks;
        SpeechPlatform speech;
        /// The on-device model client, for topic tagging.
        std::shared_ptr<LanguageModel> model;
        /// The cleanup refiner of dictations (over `model` on the desktop).
        std::shared_ptr<Refiner> refiner;
        /// Where the chimes are read from.
        QString soundsFolder = QStringLiteral(":/sounds");
    };

    /// Builds every service over `backends`. Call on the GUI thread once the application object
    /// exists; at most one instance should be alive at a time.
    explicit AppServices(Backends backends);
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    /// The services over this desktop's real backends: X11, PulseAudio, MPRIS, the appearance
    /// portal, PocketSphinx and the loopback model server. Used by the application and by the
    /// tests and benchmarks that drive the whole dictation road.
    static std::unique_ptr<AppServices> desktop();

    AppCatalog *appCatalog() const { return m_backends.appCatalog.get(); }
    DesktopAppearance *desktopAppearance() const { return m_backends.desktopAppearance.get(); }
    GlobalKeySource *globalKeys() const { return m_backends.globalKeys.get(); }
    Clipboard *clipboard() const { return m_backends.clipboard.get(); }
    Dialogs &dialogs() const { return *m_backends.dialogs; }
    const std::shared_ptr<AudioHardware> &audioHardware() const { return m_backends.audioHardware; }
    PermissionChecks &permissionChecks() const { return *m_backends.permissionChecks; }
    const SpeechPlatform &speech() const { return m_backends.speech; }
    LoginItem *loginItem() const { return m_backends.loginItem.get(); }

    /// Lives exactly as long as the services: the context for timers and connections that reach
    /// them through `shared()`, so none fires into a service already gone.
    QObject *lifetime() const { return m_lifetime.get(); }

    /// The appearance every window and popup draws in.
    ApplicationAppearance &appearance() const { return *m_appearance; }

    AppRuleStore &appRules() const { return *m_appRules; }
    DictionaryStore &dictionary() const { return *m_dictionary; }
    RecordingPlayer &recordingPlayer() const { return *m_recordingPlayer; }
    SoundPlayer &sounds() const { return *m_sounds; }
    NowPlayingControl &nowPlaying() const { return *m_nowPlaying; }
    MediaPauser &mediaPauser() const { return *m_mediaPauser; }
    IndicatorPanel &indicator() const { return *m_indicator; }
    TextInserter &textInserter() const { return *m_inserter; }
    TopicTagger &topicTagger() const { return *m_tagger; }
    OnboardingWindowController &onboarding() const { return *m_onboarding; }
    DictationController &dictation() const { return *m_dictation; }
    AppUpdater &updater() const { return *m_updater; }
    FileTranscribeWindowController &fileWindow() const { return *m_fileWindow; }
    MainWindowController &mainWindow() const { return *m_mainWindow; }

private:
    /// Starts the copy that takes over after a restore; false when it could not start.
    bool relaunch() const;
    /// Hands what Quillet owns on the clipboard to the clipboard manager; needs the inserter.
    void handOverClipboard();

    // Declared in construction order; members go in reverse, so every service goes before what it
    // stands on and the backends go last.
    Backends m_backends;
    // Before any window: every window and popup of the program draws in the chosen appearance.
    std::unique_ptr<ApplicationAppearance> m_appearance;
    SharedSlot<AppRuleStore>::Owner m_appRules;
    SharedSlot<DictionaryStore>::Owner m_dictionary;
    SharedSlot<RecordingPlayer>::Owner m_recordingPlayer;
    SharedSlot<SoundPlayer>::Owner m_sounds;
    SharedSlot<NowPlayingControl>::Owner m_nowPlaying;
    SharedSlot<MediaPauser>::Owner m_mediaPauser;
    SharedSlot<IndicatorPanel>::Owner m_indicator;
    SharedSlot<TextInserter>::Owner m_inserter;
    SharedSlot<TopicTagger>::Owner m_tagger;
    SharedSlot<OnboardingWindowController>::Owner m_onboarding;
    SharedSlot<DictationController>::Owner m_dictation;
    SharedSlot<AppUpdater>::Owner m_updater;
    SharedSlot<FileTranscribeWindowController>::Owner m_fileWindow;
    SharedSlot<MainWindowController>::Owner m_mainWindow;
    std::unique_ptr<QObject> m_lifetime = std::make_unique<QObject>();
};
