#pragma once

#include <QString>

/// Files that must survive a power cut in the state a step left them: what a later step (or the
/// next launch) relies on is on disk, name included, before that step runs.
namespace DurableFile {

/// Whether anything is under `path`: a file, a folder, a link even when it leads nowhere.
bool present(const QString &path);

/// Puts `file`'s content on disk. False, with errno set, when it cannot.
bool sync(const QString &file);

/// Makes the names made, renamed or removed in `folder` durable.
void syncFolder(const QString &folder);

/// Creates `path` empty, for the user alone, and puts it and its name on disk. `exclusive`: fails
/// when anything is there already; otherwise a file there is emptied. False, with errno set, when
/// it cannot.
bool createEmpty(const QString &path, bool exclusive);

} // namespace DurableFile
