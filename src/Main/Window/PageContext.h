#pragma once

#include <QDateTime>

#include <functional>

class AppCatalog;
class Dialogs;
class RecordingPlayer;
class SessionNotifications;
class SessionStore;
class Settings;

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
};
