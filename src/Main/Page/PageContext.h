#pragma once

#include "Capture/Practice/PracticeController.h"
#include "Transcription/LanguageOption.h"
#include "Transcription/TranscriptionEngine.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <functional>
#include <memory>

class AppCatalog;
class AppRuleStore;
class AudioHardware;
class Dialogs;
class DictionaryStore;
class GlobalKeySource;
class HotkeyMonitor;
class LoginItem;
class RecordingPlayer;
class SessionNotifications;
class SessionStore;
class Settings;
class TopicTagger;

/// Everything a page of the main window uses from outside itself. Pages take it from here and
/// never reach a process-wide object on their own, so a test can build any page over fakes and a
/// temporary store. The objects outlive every page.
struct PageContext
{
    /// The session store, asked for each time it is needed; it may be absent (the database did
    /// not open), and pages then show no data.
    std::function<SessionStore *()> store;
    Settings &settings;
    /// Plays stored recordings; may be null where nothing plays (tests).
    RecordingPlayer *player = nullptr;
    /// File choosers, confirmations and alerts.
    Dialogs &dialogs;
    /// The current time; "now" for every period, relative date and chart.
    std::function<QDateTime()> now;
    /// Tells when a dictation was saved.
    SessionNotifications &notifications;
    /// Names and icons of applications; may be null.
    AppCatalog *appCatalog = nullptr;
    /// The personal dictionary; may be null (no store).
    DictionaryStore *dictionary = nullptr;
    /// The per-application rules; may be null (no store).
    AppRuleStore *appRules = nullptr;
    /// Tags untagged dictations with a topic in the background; may be null (no model).
    TopicTagger *topicTagger = nullptr;
    /// The sound devices (microphones offered by the settings); may be null.
    std::shared_ptr<AudioHardware> audioHardware = nullptr;
    /// The global dictation key, re-armed when the user records a new one; may be null.
    HotkeyMonitor *hotkey = nullptr;
    /// Where key presses come from while a new dictation key is recorded; may be null.
    GlobalKeySource *globalKeys = nullptr;
    /// A practice drill's own recorder and engine, made for each drill; empty where nothing
    /// records (practice then cannot start).
    std::function<PracticeController::Services()> practiceServices = {};
    /// Whether Quillet starts at login; may be null (the switch then reads off and cannot change it).
    LoginItem *loginItem = nullptr;
    /// The languages the pickers offer ("Automatic" first), loaded off the GUI thread; empty where
    /// no recogniser is known (the pickers then offer only the current language).
    std::function<QFuture<QList<LanguageOption>>()> languages = {};
    /// Starts a new copy of Quillet after a restore, which then takes over from this one; false
    /// when it could not start. Empty where nothing may relaunch (tests).
    std::function<bool()> relaunch = {};
    /// Whether the desktop shows a system tray, where Quillet's item lives; empty counts as shown.
    std::function<bool()> trayAvailable = {};
};
