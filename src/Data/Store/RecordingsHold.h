#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

/// Recordings that belong to no dictation of the history the store has open, but to another one:
/// a history kept aside as damaged, with rows a mend could not carry over, or a history that was
/// not there when the launch started a new one. The launch's clearing of recordings without a
/// dictation would take them all; a hold keeps them.
///
/// A hold is a small file that names the recordings it holds, one file name a line, then how many
/// it named (one a disk cut short is never taken for whole), under a name that says whose they
/// are: ".recordings-of.damaged-<UTC time>" for the history kept under that mark (held while the
/// kept file is there), ".recordings-of.an-earlier-history-<UTC time>" for one that is not there
/// (held for good). It lives in the recordings folder, so it goes wherever the recordings go (a
/// copy of the folder, a backup and its restore); where that folder cannot take it, it waits
/// beside the database ("quillet.sqlite.recordings-of…") and every launch tries again to move it
/// in. Either way it is whole on disk before the step that needs it: it never
/// depends on file times, on what one process remembers, or on which files happen to be there.
namespace RecordingsHold {

/// The recordings in `folder`, by file name: what a hold names. None where there is no folder.
/// `readable` is set false when something is there that cannot be listed (a link to a disk that is
/// not mounted, a folder that cannot be read): then which recordings it holds is not known.
QStringList recordingsIn(const QString &folder, bool *readable = nullptr);

/// What a hold of every recording in `folder` names now: recordingsIn(), or, where the folder
/// cannot be listed, a name that stands for all of them until a launch can list that very folder
/// (settle()): not another folder or link put in its place.
QStringList everythingIn(const QString &folder);

/// Where a hold was written.
enum class Written {
    inFolder,      ///< in the recordings folder
    besideHistory, ///< beside the database, until a launch can move it into the recordings folder
    nowhere,       ///< neither could take it (errno says why): nothing holds the recordings
};

/// Holds `names`, recordings in `folder`, as those of the history kept as `kept` beside
/// `databaseFile`: no launch removes them while that file is there. Names a hold of the same
/// history already held stay held; where that hold does not read whole, every recording in
/// `folder` is held, as by everythingIn() where it cannot be listed.
Written holdFor(const QString &folder, const QString &databaseFile, const QString &kept, const QStringList &names);

/// Holds `names`, recordings in `folder`, as an earlier history's, one that is not there: no
/// launch removes them. Where an earlier history's hold already names them all, it is the hold.
Written holdForEarlierHistory(const QString &folder, const QString &databaseFile, const QDateTime &at,
                              const QStringList &names);

/// Where the recordings of a history kept aside are.
struct Place
{
    QString folder;     ///< empty when there were none
    bool moved = false; ///< into a folder of their own beside the kept file
    bool held = false;  ///< left in the recordings folder, held as the kept history's
};

/// Moves `folder` aside under the mark of the history kept as `kept` ("Recordings" +
/// ".damaged-<UTC time>" beside it), so that all of it goes with that history. A folder that
/// cannot move (a mount point, say), or that is a link to where the user keeps the recordings,
/// stays where it is, its recordings held for `kept` (holdFor). One a keep cut short already moved
/// is found there.
Place keepWith(const QString &folder, const QString &databaseFile, const QString &kept);

/// Puts the holds that wait beside `databaseFile` into `folder`, where it takes them now; makes a
/// hold that stands for every recording name them, once the folder can be listed; makes a hold
/// of an earlier build, which named no recordings but held those older than itself, name every
/// recording in the folder; and removes what a death left of a hold being written. Run by a
/// launch before anything reads the holds.
void settle(const QString &folder, const QString &databaseFile);

/// What the holds on `folder` keep.
struct Held
{
    QSet<QString> names; ///< the file names of the held recordings
    QStringList whose;   ///< "the history kept as …", "an earlier history", one per hold
    /// A hold that cannot be read whole, that stands for every recording of a folder not yet
    /// listed, or a folder of holds that could not be listed: whichever recordings they hold are
    /// not known, so none may go.
    bool unknown = false;
};
/// The recordings held in `folder`, by the holds there and those waiting beside `databaseFile`.
/// A hold whose kept file is surely gone (the user removed it) is removed too; one whose kept file
/// cannot be looked at, or has something else in its place, holds on.
Held held(const QString &folder, const QString &databaseFile);

/// The hold files themselves: those in `folder`, then those waiting beside `databaseFile`. For
/// whatever carries the recordings elsewhere (a backup, a restore), which carries these with them.
QStringList holdFiles(const QString &folder, const QString &databaseFile);

/// For tests, where a disk cannot be made to fail for real: called before each look at a kept file
/// and each listing of a folder, with its path; an errno it gives is that look's failure, 0 lets it
/// go ahead. Empty for none.
void setLookFails(std::function<int(const QString &path)> fails);

} // namespace RecordingsHold
