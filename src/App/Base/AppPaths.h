#pragma once

#include <QString>

/// Where Quillet keeps its files: the folder "Quillet" under the user's data location
/// (XDG_DATA_HOME, else ~/.local/share). Every path is computed at the moment of the call, so tests
/// can point XDG_DATA_HOME at a temporary folder before first use.
namespace AppPaths {

/// The data folder; not created.
QString dataFolder();
/// Creates the data folder with any missing parents; returns false when it cannot.
bool ensureDataFolder();
QString databaseFile();     ///< quillet.sqlite
QString recordingsFolder(); ///< Recordings/
QString logFile();          ///< debug.log

} // namespace AppPaths
