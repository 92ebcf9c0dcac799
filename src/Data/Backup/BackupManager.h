#pragma once

#include "Data/Backup/RestoreSwap.h"

#include <QFuture>
#include <QString>
#include <QStringList>

/// Saves all of the user's data as one zip archive and puts such an archive back. Neither touches
/// a widget: both may run on any thread, and the *InBackground forms run them on the thread pool
/// so that the window keeps answering while a large archive is written or unpacked.
///
/// The archive holds the data folder as its top-level folder "Quillet"; restore also takes an archive
/// with the data files at its top level.
namespace BackupManager {

/// Writes the archive to `destination` (AtomicFile), replacing a file or link already there only
/// once the new archive is complete, readable and writable by the user alone. The database goes in as a consistent
/// snapshot taken under the session store's lock, so dictations stored meanwhile wait for it rather than tear it; the
/// recordings that go in are those of the snapshot's dictations, so one deleted meanwhile is left out instead of
/// failing the backup, and those a hold keeps for another history (RecordingsHold), with the holds in the recordings
/// folder, so that a restore of it keeps them again. Throws BackupError, naming any file that could not be read and the
/// destination that could not be written, and logs why.
void backup(const QString &destination);

/// Replaces the database files and the recordings with the archive's. The archive is unpacked into
/// a folder beside the data (after checking that the disk has room for it), its database checked
/// and brought up to date, then swapped in by renames with the database connection closed; any
/// failure leaves the current data as it was, and a crash during the swap is finished or undone
/// at the next launch (RestoreSwap::recover). `debug.log` and other files are kept, and so are the
/// recordings a hold keeps, carried into the restored folder. The archive's kept files of damaged
/// histories come in before the swap where no file of their names is there, so that the restored
/// holds keep their recordings; they stay whatever becomes of the restore. `onStep` hears each step
/// of the swap. Throws BackupError.
void restore(const QString &archive, const RestoreSwap::StepObserver &onStep = {});

/// Throws BackupError (notEnoughSpace) unless the disk holding `folder` has `bytes` free for this
/// user, and also when the file system cannot tell, rather than risk running out halfway.
void requireFreeSpace(const QString &folder, qint64 bytes);

/// backup() and restore() as durable work (DurableWork::run): a quit waits for them, saying so,
/// rather than leave an archive half-written or a restore half-done. The future finishes when they
/// return; a thrown BackupError comes out of the future's waitForFinished() as it was thrown.
QFuture<void> backupInBackground(const QString &destination);
QFuture<void> restoreInBackground(const QString &archive);

/// At launch: removes what backups cut short left behind, their working folders in `dataFolder`
/// and the unfinished archives beside the places chosen for them, except those of a backup still
/// running in another process (one that is quitting, finishing its backup first).
void clearCutShort(const QString &dataFolder);

/// Starts a new copy of Quillet, with `arguments` after the relaunch argument, which asks this one
/// to quit once it runs. Returns false when the new copy could not be started (this one then
/// keeps running).
bool relaunch(const QStringList &arguments = {});

} // namespace BackupManager
