#pragma once

#include "App/Async/DurableWork.h"

#include <QByteArray>
#include <QString>

#include <memory>

/// A file the user chose the place of (a backup, an export), written whole or not at all. The
/// content goes into a folder of its own beside the destination, on the same disk
/// (".<name>.partial-<id>", the user's alone), and is renamed over the destination once it is
/// complete and on disk: a file there is replaced only then, and a symbolic link there is replaced
/// itself, never written through. The file is readable and writable by the user alone.
///
/// The folder goes with the object however the writing ends; while it exists, a quit that cannot
/// wait removes it (DurableWork::abandon).
class AtomicFile
{
public:
    explicit AtomicFile(const QString &destination);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    /// Makes the folder beside the destination. False when it cannot be made; error() says why.
    bool begin();
    /// Where the content goes, after begin(): a path in that folder with nothing there yet.
    QString path() const;
    /// The folder itself, after begin(): what to remove should the process die before commit().
    QString folder() const { return m_folder; }
    /// Puts the file at path() on disk, for the user alone, and renames it over the destination.
    /// False when any of it fails; error() says why, and the destination is as it was.
    bool commit();
    /// The system's error number of the last failure.
    int error() const { return m_error; }

    /// begin(), `bytes` into path(), commit(). False on failure, with the system's error number
    /// in `error`.
    static bool write(const QString &destination, const QByteArray &bytes, int *error = nullptr);

    /// True for the name of a folder begin() makes.
    static bool isFolderName(const QString &name);

private:
    QString m_destination;
    QString m_folder;
    int m_error = 0;
    std::unique_ptr<DurableWork::HalfWritten> m_halfWritten;
};
