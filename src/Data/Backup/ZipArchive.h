#pragma once

#include <QList>
#include <QString>

/// Zip archives through libzip, for backups. Writing names every entry explicitly; reading refuses
/// anything that could land outside the destination folder.
namespace ZipArchive {

struct Entry
{
    QString name;   ///< path inside the archive, "/"-separated; a trailing "/" makes a folder
    QString source; ///< file to store; empty for a folder
};

/// Why a write failed, beyond libzip's description.
struct WriteFailure
{
    int systemError = 0;  ///< the system's error number behind it, 0 when there is none
    bool reading = false; ///< an entry's file could not be read (else the archive could not be written)
};

/// Writes the entries to `archivePath` (replaced as a whole when libzip commits). Returns an empty
/// string on success, else the error's description, with `failure` saying more.
QString write(const QString &archivePath, const QList<Entry> &entries, WriteFailure *failure = nullptr);

enum class ExtractResult { ok, cannotOpen, unsafeEntry, noSpace, writeFailed };

/// Unpacks `archivePath` into the existing folder `destination`. Entries with an absolute path, a
/// ".." component, a symbolic link or any other special file are refused before anything is
/// written, and so are two entries for one path and names too long for the file system; only
/// regular files and folders are created, and only inside `destination`, for the user alone
/// (folders 0700, files 0600). An entry that inflates past the size it declares is refused as
/// damaged. `error` gets what went wrong for the log, naming entries by their (shortened) names in
/// the archive; a full disk gives noSpace. `systemError` gets the system's error number of a
/// failed write.
ExtractResult extract(const QString &archivePath, const QString &destination, QString *error = nullptr,
                      int *systemError = nullptr);

/// The sum of the sizes the archive's entries declare once unpacked; -1 when it cannot be read.
qint64 unpackedSize(const QString &archivePath, QString *error = nullptr);

/// True when `name` is a relative path without "." or ".." components that stays inside the folder.
bool isSafeEntryName(const QString &name);

} // namespace ZipArchive
