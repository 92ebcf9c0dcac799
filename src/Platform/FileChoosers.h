#pragma once

#include <QString>

class Dialogs;
class Settings;

/// The file choosers Quillet asks with. Each opens in the folder where the user last chose a file
/// with it, remembered across launches, and in the home folder before that or once that folder is
/// gone.
enum class FileChooser {
    transcribeFile, ///< the file to transcribe
    saveTranscript, ///< where a file's transcript is saved as text
    backUp,         ///< where a backup is written
    restore,        ///< the backup to restore
    exportHistory,  ///< where the history is exported
};

namespace FileChoosers {

/// Where `chooser` opens now: its remembered folder while that still exists, else the home folder.
QString folder(const Settings &settings, FileChooser chooser);

/// Asks `dialogs` for an existing file with `chooser`, starting in its folder, and remembers the
/// folder of the file chosen. Empty when the user cancels.
QString openFile(Dialogs &dialogs, Settings &settings, FileChooser chooser, const QString &title,
                 const QString &filters);

/// Asks `dialogs` where to save with `chooser`, proposing `fileName` in its folder, and remembers
/// the folder chosen. Empty when the user cancels.
QString saveFile(Dialogs &dialogs, Settings &settings, FileChooser chooser, const QString &title,
                 const QString &fileName, const QString &filters);

} // namespace FileChoosers
