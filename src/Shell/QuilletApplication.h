#pragma once

#include "Main/Page/MainSection.h"
#include "Platform/SpeechPlatform.h"

#include <QApplication>

#include <memory>
#include <optional>

class AppServices;
class ProgressNotice;
class SingleInstance;
class TrayItem;

/// The application object and composition root: settles the single running copy, builds the
/// services (AppServices) over this desktop's backends, runs the launch steps and builds the tray
/// item, or opens the main window where no tray can show it.
class QuilletApplication : public QApplication
{
    Q_OBJECT
public:
    QuilletApplication(int &argc, char **argv);
    ~QuilletApplication() override;

    /// Runs the launch steps; returns false when this process should exit at once (it handed
    /// "reopen" to the copy already running, or a quit came while it waited for that copy).
    bool launch();

    /// Ends everything this process owns, in order, once the event loop has returned: the
    /// single-instance socket, the tray item, then the services (windows, sound streams, the hot
    /// key, threads); returns when every dictation being stored is in the store and every backup
    /// or restore the user started has finished, showing a small window that says so while it
    /// waits for those. Safe to call more than once.
    void shutdown();

    /// Ends the process after shutdown(), without the C runtime's teardown of the libraries. Qt
    /// Multimedia keeps its sound server connection in a library-wide object that the runtime
    /// destroys after main() returns; it disconnects that connection while its own main-loop
    /// thread may still be handling a server event, which aborts inside libpulse. Nothing of
    /// ours is left for that teardown to end, and work that only computes (a speech model still
    /// loading, a page read) is not waited for.
    [[noreturn]] static void leave(int status);

    TrayItem *trayItem() const { return m_tray; }
    /// The services, from launch() on; null before and in a copy that handed off.
    AppServices *services() const { return m_services.get(); }

private:
    /// Runs the data folder's launch checks and opens the dictation history (SessionStore::shared())
    /// on a thread of its own, the event loop running meanwhile: waiting for another copy that has
    /// the history, or a mend of a damaged one, may take seconds, and shows `notice`'s window from
    /// its start, drawn and redrawn, unless `restoring` already says Quillet starts.
    void openHistory(bool restoring, ProgressNotice *&notice);
    void reopen();
    /// Runs the event loop until the durable work the user started (a backup) has ended.
    void waitForWorkTheUserStarted();
    /// The page a relaunch after a restore asks to open, if any.
    std::optional<MainSection> pageToOpen() const;

    SingleInstance *m_instance = nullptr;
    TrayItem *m_tray = nullptr;
    std::unique_ptr<AppServices> m_services;
    SpeechPlatform m_speechToTheEnd;
    bool m_quitAsked = false;   ///< a quit signal or request came while launch() ran
    bool m_reopenAsked = false; ///< another start asked for the window while launch() ran
};
