#pragma once

#include <QString>

/// Saves all of the user's data as one zip archive and puts such an archive back. All three
/// operations run on the GUI thread and block it until they are done.
///
/// The archive holds the data folder as its top-level folder "Quillet"; restore also takes an archive
/// with the data files at its top level.
namespace BackupManager {

/// Writes the archive to `destination`, replacing a file already there only once the new archive is
/// complete. The database goes in as a consistent snapshot taken under the session store's lock,
/// so dictations stored meanwhile wait for it rather than tear it. Throws BackupError.
void backup(const QString &destination);

/// Replaces the database files and the recordings with the archive's. The archive is unpacked and
/// checked in a temporary folder, staged beside the data, then swapped in with the database
/// connection closed; any failure leaves the current data as it was. `debug.log` and other files
/// are kept. Throws BackupError.
void restore(const QString &archive);

/// Starts a new copy of Quillet, which asks this one to quit once it runs. Returns false when the
/// new copy could not be started (this one then keeps running).
bool relaunch();

} // namespace BackupManager
