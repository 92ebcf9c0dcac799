#include "Data/Backup/BackupManager.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/SingleInstance.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/ZipArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/StoreError.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace {

const QString archiveFolder = QStringLiteral("Quillet");
const QString databaseName = QStringLiteral("quillet.sqlite");
const QStringList databaseFiles{databaseName, QStringLiteral("quillet.sqlite-wal"),
                                QStringLiteral("quillet.sqlite-shm")};
// A rollback journal belongs to the database it sits beside; it never survives a swap.
const QString journalName = QStringLiteral("quillet.sqlite-journal");
const QString recordingsName = QStringLiteral("Recordings");
// Our own working folders inside the data folder (same file system, so the swap is renames).
const QString workPrefix = QStringLiteral(".quillet-restore-");

[[noreturn]] void fail(const QString &description)
{
    throw BackupError(BackupError::Kind::file, description);
}

bool isRegularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

bool exists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

bool removeItem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return !exists(path) || QFile::remove(path);
}

/// Renames within one file system, replacing the target (a file) atomically.
bool renameOver(const QString &from, const QString &to, QString *error = nullptr)
{
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), code);
    if (code && error)
        *error = QString::fromStdString(code.message());
    return !code;
}

/// Copies regular files and folders; symbolic links are not followed.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!copyTree(info.filePath(), target))
                return false;
        } else if (info.isFile() && !QFile::copy(info.filePath(), target)) {
            return false;
        }
    }
    return true;
}

/// Every file of the data folder except the live database files, as archive entries under
/// "Quillet/". Symbolic links and our own working folders are left out.
void collect(const QString &folder, const QString &prefix, bool top, QList<ZipArchive::Entry> &entries)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList names;
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    names.sort();
    for (const QString &name : std::as_const(names)) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isSymLink())
            continue;
        if (top && (databaseFiles.contains(name) || name == journalName || name.startsWith(workPrefix)))
            continue;
        if (info.isDir()) {
            entries.append({prefix + name + QLatin1Char('/'), {}});
            collect(info.filePath(), prefix + name + QLatin1Char('/'), false, entries);
        } else if (info.isFile()) {
            entries.append({prefix + name, info.filePath()});
        }
    }
}

/// A whole, consistent copy of the database at `target`.
void snapshotDatabase(const QString &target)
{
    if (SessionStore *store = SessionStore::shared()) {
        try {
            // Under the store's lock: no dictation is written halfway through the copy.
            store->withConnection([&target](SQLite::Database &db) {
                SQLite::Statement vacuum(db, "VACUUM INTO ?");
                vacuum.bind(1, QFile::encodeName(target).toStdString());
                vacuum.exec();
            });
        } catch (const StoreError &e) {
            fail(e.description());
        }
        return;
    }
    // No open store: nothing writes the file, so a plain copy is whole.
    const QString data = AppPaths::dataFolder();
    for (const QString &name : databaseFiles) {
        const QString source = QDir(data).filePath(name);
        const QString copy = QFileInfo(target).dir().filePath(name);
        if (isRegularFile(source) && !QFile::copy(source, copy))
            fail(QStringLiteral("Could not copy ") + name + QStringLiteral("."));
    }
}

/// Moves the live database files, any journal and the recordings of `data` into `aside`, then the
/// staged items of `staged` into `data`. On a failure everything is put back and the error thrown.
void swapIn(const QString &data, const QString &staged, const QString &aside)
{
    QStringList movedAside;
    QStringList movedIn;
    const auto undo = [&] {
        for (const QString &name : std::as_const(movedIn))
            removeItem(QDir(data).filePath(name));
        for (const QString &name : std::as_const(movedAside))
            renameOver(QDir(aside).filePath(name), QDir(data).filePath(name));
    };
    QString error;
    QStringList current = databaseFiles;
    current << journalName << recordingsName;
    for (const QString &name : std::as_const(current)) {
        if (!exists(QDir(data).filePath(name)))
            continue;
        if (!renameOver(QDir(data).filePath(name), QDir(aside).filePath(name), &error)) {
            undo();
            fail(QStringLiteral("Could not move ") + name + QStringLiteral(" aside: ") + error);
        }
        movedAside.append(name);
    }
    QStringList incoming = databaseFiles;
    incoming << recordingsName;
    for (const QString &name : std::as_const(incoming)) {
        if (!exists(QDir(staged).filePath(name)))
            continue;
        if (!renameOver(QDir(staged).filePath(name), QDir(data).filePath(name), &error)) {
            undo();
            fail(QStringLiteral("Could not put ") + name + QStringLiteral(" in place: ") + error);
        }
        movedIn.append(name);
    }
}

/// Puts the items kept in `aside` back after a swap whose new database would not open.
void rollBack(const QString &data, const QString &aside)
{
    QStringList names = databaseFiles;
    names << journalName << recordingsName;
    for (const QString &name : std::as_const(names))
        removeItem(QDir(data).filePath(name));
    for (const QString &name : std::as_const(names)) {
        if (exists(QDir(aside).filePath(name)))
            renameOver(QDir(aside).filePath(name), QDir(data).filePath(name));
    }
}

} // namespace

namespace BackupManager {

void backup(const QString &destination)
{
    if (!AppPaths::ensureDataFolder())
        fail(QStringLiteral("The data folder could not be created."));
    QTemporaryDir snapshotFolder(QDir::temp().filePath(QStringLiteral("quillet-backup-XXXXXX")));
    if (!snapshotFolder.isValid())
        fail(snapshotFolder.errorString());
    const QString snapshot = snapshotFolder.filePath(databaseName);
    snapshotDatabase(snapshot);

    QList<ZipArchive::Entry> entries{{archiveFolder + QLatin1Char('/'), {}}};
    if (isRegularFile(snapshot))
        entries.append({archiveFolder + QLatin1Char('/') + databaseName, snapshot});
    // Without an open store the copy may have brought its side files along.
    for (const QString &side : databaseFiles.mid(1)) {
        if (isRegularFile(snapshotFolder.filePath(side)))
            entries.append({archiveFolder + QLatin1Char('/') + side, snapshotFolder.filePath(side)});
    }
    collect(AppPaths::dataFolder(), archiveFolder + QLatin1Char('/'), true, entries);

    // Written beside the destination, then renamed over it: a failure never costs an earlier backup.
    const QFileInfo target(destination);
    const QString partial =
        target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".partial-") + RecordId::make());
    const QString error = ZipArchive::write(partial, entries);
    if (!error.isEmpty()) {
        QFile::remove(partial);
        fail(error);
    }
    QString renameError;
    if (!renameOver(partial, destination, &renameError)) {
        QFile::remove(partial);
        fail(renameError);
    }
}

void restore(const QString &archive)
{
    const QString unpacked = QDir::temp().filePath(QStringLiteral("quillet-restore-") + RecordId::make());
    if (!QDir().mkpath(unpacked))
        fail(QStringLiteral("The folder ") + unpacked + QStringLiteral(" could not be created."));
    const auto removeUnpacked = qScopeGuard([&unpacked] { QDir(unpacked).removeRecursively(); });

    QString detail;
    if (ZipArchive::extract(archive, unpacked, &detail) != ZipArchive::ExtractResult::ok) {
        Log::shared().append(QStringLiteral("app: restore refused, ") + detail);
        throw BackupError(BackupError::Kind::cannotOpen);
    }
    const QString root =
        QFileInfo(QDir(unpacked).filePath(archiveFolder)).isDir() ? QDir(unpacked).filePath(archiveFolder) : unpacked;
    if (!isRegularFile(QDir(root).filePath(databaseName)))
        throw BackupError(BackupError::Kind::notABackup);
    if (!AppPaths::ensureDataFolder())
        fail(QStringLiteral("The data folder could not be created."));

    // Stage the archive's items beside the data, on its file system, before touching anything.
    const QString data = AppPaths::dataFolder();
    const QString id = RecordId::make();
    const QString staged = QDir(data).filePath(workPrefix + QStringLiteral("staged-") + id);
    const QString aside = QDir(data).filePath(workPrefix + QStringLiteral("previous-") + id);
    const auto removeWork = qScopeGuard([&staged] { QDir(staged).removeRecursively(); });
    if (!QDir().mkpath(staged))
        fail(QStringLiteral("The folder ") + staged + QStringLiteral(" could not be created."));
    for (const QString &name : databaseFiles) {
        const QString source = QDir(root).filePath(name);
        if (isRegularFile(source) && !QFile::copy(source, QDir(staged).filePath(name)))
            fail(QStringLiteral("Could not copy ") + name + QStringLiteral("."));
    }
    const QString recordings = QDir(root).filePath(recordingsName);
    if (QFileInfo(recordings).isDir() && !copyTree(recordings, QDir(staged).filePath(recordingsName)))
        fail(QStringLiteral("Could not copy the recordings."));

    // A database that will not open (or was written by a newer Quillet) is refused before the swap.
    try {
        SessionStore probe(QDir(staged).filePath(databaseName));
    } catch (const StoreError &e) {
        Log::shared().append(QStringLiteral("app: restore refused, ") + e.description());
        throw BackupError(BackupError::Kind::notABackup);
    }

    if (!QDir().mkpath(aside))
        fail(QStringLiteral("The folder ") + aside + QStringLiteral(" could not be created."));
    // After a failure the folder is empty again (everything went back) and goes; should putting
    // back have failed, it keeps the user's previous data rather than losing it.
    auto removeAsideIfEmpty = qScopeGuard([&aside] { QDir().rmdir(aside); });
    const auto swap = [&] { swapIn(data, staged, aside); };
    SessionStore *store = SessionStore::shared();
    if (!store) {
        swap();
    } else if (!store->withConnectionClosed(swap)) {
        // The connection is closed around the swap, so no write lands in a removed file.
        store->withConnectionClosed([&] { rollBack(data, aside); });
        throw BackupError(BackupError::Kind::notABackup);
    }
    removeAsideIfEmpty.dismiss();
    QDir(aside).removeRecursively();
}

bool relaunch()
{
    const QString program = QCoreApplication::applicationFilePath();
    // The new copy takes over from this one through the single-instance socket, so this copy quits
    // only once the new one runs.
    if (QProcess::startDetached(program, {SingleInstance::relaunchArgument()}))
        return true;
    Log::shared().append(QStringLiteral("app: relaunch failed, could not start ") + program);
    return false;
}

} // namespace BackupManager
