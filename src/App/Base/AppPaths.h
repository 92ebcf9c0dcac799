#pragma once

#include <QString>

/// Where Quillet keeps its files: the folder "Quillet" under the user's data location
/// (XDG_DATA_HOME, else ~/.local/share). Every path is computed at the moment of the call, so tests
/// can point XDG_DATA_HOME at a temporary folder before first use.
///
/// Everything in the data folder is the user's private data: folders Quillet makes there are 0700,
/// files 0600.
namespace AppPaths {

/// The data folder; not created.
QString dataFolder();
/// Creates the data folder with any missing parents, for the user alone; returns false when it cannot.
bool ensureDataFolder();
/// Creates `path` with any missing parents; the folders made here are for the user alone (0700).
/// Returns false when it cannot, or when `path` is something other than a folder.
bool ensurePrivateFolder(const QString &path);
/// Makes the data folder and the items at its top level (the database files, the log, the
/// recordings folder) readable by the user alone, however an earlier build left them.
void tightenDataFolder();
QString databaseFile();     ///< quillet.sqlite
QString recordingsFolder(); ///< Recordings/
QString logFile();          ///< debug.log

} // namespace AppPaths
