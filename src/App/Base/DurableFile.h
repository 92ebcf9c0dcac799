#pragma once

#include <QByteArray>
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

/// Writes all of `bytes` to `fd`, however many calls that takes. False, with errno set, when it
/// cannot.
bool writeAll(int fd, const QByteArray &bytes);

/// Puts `content` under `path` whole: written beside it under a name of its own, on disk, then
/// renamed over it, the name on disk too. A death leaves the old file or the new one there, and at
/// most the half-written one beside it (`path` + ".writing"). False, with errno set and `path`
/// as it was, when it cannot.
bool write(const QString &path, const QByteArray &content);

} // namespace DurableFile
