#pragma once

#include "Data/Store/SessionStore.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// How a launch comes to its dictation history, in one path: it finishes a mend a death cut short,
/// starts a new history where there is none (holding the recordings already there as an earlier
/// history's), opens the file, and mends one that is damaged. Nothing is lost on the way:
///  - a history whose rows all read is mended, in place or through a copy of its rows, and checked
///    whole before it is used;
///  - rows that an index still lists but the table no longer holds are told, and the damaged file
///    is kept as it was, with the recordings that no row of the mended history names;
///  - a mend or an open that fails for a reason other than damage (a full disk, a lock) leaves the
///    file where it is, unchanged, and says why;
///  - only a file whose rows cannot be read goes aside, and a new history starts;
///  - at every instant, a death or a power cut leaves the damaged file or the mended one under the
///    database's name, and the recordings a new history would take for orphans are held on disk
///    before it can;
///  - what the user is told about a kept file is told until it has been (told()), whatever ends
///    the launch before the message shows.
namespace HistoryOpen {

/// What the open did about a history it could not use as it found it, for the user to be told.
struct Notice
{
    enum class Kind {
        keptDamaged,     ///< its rows could not be read: kept aside as `file`, a new history started where it could
        newerVersion,    ///< a newer Quillet wrote `file`: left as it is, and nothing is stored
        rowsLost,        ///< mended, but rows were gone: the damaged file kept, unchanged, as `file`
        notMended,       ///< `file` is damaged and could not be mended: left as it is, and nothing is stored
        historyMissing,  ///< no history where one was kept aside from (`file`, the newest): a new one started
        notOpened,       ///< `file` could not be opened: left as it is, and nothing is stored
        historyNotFound, ///< no history at `file`, or none that reads as one, and no kept file: a new one started
    };
    Notice(Kind kind, QString file);
    Kind kind;
    QString file;
    /// Tells this file from another at the same path later (a restore, a move).
    QString identity;
    /// keptDamaged: whether a new history could start in its place; when not (a full disk, say),
    /// nothing is stored this run, and `whyNoNewHistory` says what stopped it.
    bool newHistoryStarted = true;
    QString whyNoNewHistory;
    /// keptDamaged, rowsLost, historyMissing: the folder that holds the recordings of the kept
    /// history, empty when it had none. `recordingsMoved`: it is a folder of their own beside the
    /// kept file; `recordingsHeld`: they stay in the recordings folder, where no launch removes
    /// them. Neither: they are there, but nothing could hold them as the kept history's.
    QString recordings;
    bool recordingsMoved = false;
    bool recordingsHeld = false;
    /// historyMissing, historyNotFound: how many recordings of earlier dictations are held in
    /// `recordings`; -1 where the folder could not be listed, so how many is not known.
    qint64 earlierRecordings = 0;
    /// historyNotFound: a file was there, but no history could be read from it.
    bool unreadable = false;
    /// rowsLost: how many rows of each kind could not be read.
    qint64 dictationsLost = 0;
    qint64 dictionaryEntriesLost = 0;
    qint64 appRulesLost = 0;
    /// notMended, notOpened: why ("the disk is full", "another program is using it", or the
    /// error), and, for a full disk, about how many bytes of free room are needed.
    QString why;
    bool diskFull = false;
    /// diskFull: it is the user's disk quota that is used up, not the disk.
    bool quotaFull = false;
    bool lockedByAnother = false;
    qint64 roomNeeded = 0;
};

/// What the open came to.
struct Outcome
{
    /// nullptr when no history could be opened: nothing is stored this run.
    std::unique_ptr<SessionStore> store;
    /// What this open has to tell.
    std::optional<Notice> notice;
    /// What earlier opens had to tell about kept files, and the user has not been told yet (the
    /// launch ended before the message showed), while it is still true.
    std::vector<Notice> untold;
    /// `notice`, then `untold`: everything to tell, in that order.
    std::vector<Notice> toTell() const;
};

/// Opens the history at `databaseFile`, whose recordings are in `recordingsFolder`, as a launch
/// does; `now` names what is kept aside. Runs the whole mend where one is due: seconds for a long
/// history. `alone` false: this process could not lock the history against other copies, so it
/// renames nothing (no mended copy or new history takes the file's place) and leaves a damaged
/// history as it is.
Outcome open(const QString &databaseFile, const QString &recordingsFolder,
             const QDateTime &now = QDateTime::currentDateTimeUtc(), bool alone = true);

/// The user has been shown `notice`, which an open of the history at `databaseFile` gave: no later
/// open gives it again.
void told(const QString &databaseFile, const Notice &notice);

/// The shared store's open, over the data folder: SessionStore::shared() makes it, once. Another
/// copy of Quillet that has that history open (one quitting, or still opening it) is waited for
/// first: one process at a time has a history, for as long as it runs.
SessionStore *openShared();
/// Whether that open holds the history alone: the lock against other copies was taken. When not,
/// nothing that only the one copy with the history may do is done (the clearing of recordings).
/// It opens first.
bool sharedHeldAlone();
/// What that open has to tell (Outcome::toTell()); it opens first.
std::vector<Notice> sharedNotices();
/// told() for the shared store's history.
void sharedTold(const Notice &notice);
/// Ends a wait for another copy that has the history (a quit came meanwhile): openShared() then
/// opens nothing. Callable from any thread.
void stopWaiting();
/// Whether stopWaiting() was called: the launch's other waits for another copy end too.
bool waitingStopped();

/// What the open is busy with, for the launch to show.
enum class Progress {
    waitingForAnotherCopy, ///< another copy of Quillet has the history open
    mending,               ///< a mend has begun
};
/// Called on the opening thread as each begins.
void setProgress(std::function<void(Progress)> progress);

/// Called on the opening thread with the name of each step of putting a mended copy in the damaged
/// file's place, before it is taken: "link" (the kept name given), "hold" (the recordings
/// held), "mended" (the copy named as whole), "replace" (the copy put in place); and "open", as a
/// new empty history has just taken the place of one kept aside or missing.
void setSwapStep(std::function<void(const QString &step)> step);

} // namespace HistoryOpen
