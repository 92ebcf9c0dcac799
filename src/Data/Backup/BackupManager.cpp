#include "Data/Backup/BackupManager.h"

#include "App/Async/DurableWork.h"
#include "App/Base/AppPaths.h"
#include "App/Base/DurableFile.h"
#include "App/Base/Log.h"
#include "App/Base/SingleInstance.h"
#include "Data/Backup/AtomicFile.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/HeldFolder.h"
#include "Data/Backup/RestoredDatabaseCheck.h"
#include "Data/Backup/ZipArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/RecordingsHold.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/StoreError.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString archiveFolder = QStringLiteral("Quillet");
const QString databaseName = QStringLiteral("quillet.sqlite");
const QStringList databaseFiles{databaseName, QStringLiteral("quillet.sqlite-wal"),
                                QStringLiteral("quillet.sqlite-shm")};
const QString journalName = QStringLiteral("quillet.sqlite-journal");
// What SQLite adds to a database's name for the files beside it.
const QStringList sideSuffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
const QString recordingsName = QStringLiteral("Recordings");
// A backup's own working folder in the data folder: same file system, so its recordings are links.
const QString backupPrefix = QStringLiteral(".quillet-backup-");
// In that folder: where the archive is being written, for the launch that clears a backup cut short.
const QString archiveNote = QStringLiteral("archive");
// Room kept free beyond the unpacked archive, for the journal of bringing its database up to date.
constexpr qint64 spareBytes = 16 * 1024 * 1024;

[[noreturn]] void fail(const QString &description)
{
    throw BackupError(BackupError::Kind::file, description);
}

QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

/// The archive could not be saved at the place the user chose.
[[noreturn]] void failSaving(const QString &destination, int error, const QString &detail = {})
{
    if (isFull(error)) {
        throw BackupError(BackupError::Kind::notEnoughSpace,
                          QStringLiteral("There is not enough free disk space to save the backup as %1. Free some "
                                         "space and try again.")
                              .arg(destination));
    }
    fail(QStringLiteral("The backup could not be saved as %1: %2.")
             .arg(destination, error != 0 || detail.isEmpty() ? systemError(error) : detail));
}

/// The backup could not prepare its copy of the data in the data folder.
[[noreturn]] void failPreparing(int error)
{
    if (isFull(error)) {
        throw BackupError(BackupError::Kind::notEnoughSpace,
                          QStringLiteral("There is not enough free disk space in the data folder %1 to prepare the "
                                         "backup. Free some space and try again.")
                              .arg(AppPaths::dataFolder()));
    }
    fail(QStringLiteral("The backup could not be prepared in the data folder %1: %2.")
             .arg(AppPaths::dataFolder(), systemError(error)));
}

/// The archive could not be unpacked beside the data.
[[noreturn]] void failUnpacking(int error)
{
    if (isFull(error)) {
        throw BackupError(BackupError::Kind::notEnoughSpace,
                          QStringLiteral("There is not enough free disk space to restore this backup. Free some space "
                                         "and try again."));
    }
    fail(QStringLiteral("The backup could not be unpacked into the data folder %1: %2.")
             .arg(AppPaths::dataFolder(), systemError(error)));
}

bool isRegularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

/// 0 when `from` is now at `to`, else the system's error number.
int move(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

/// 0 when `from` is now at `to`, else the system's error number; never replaces a file there.
int moveNew(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: a second name fails on a taken one too.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

bool makePrivateFolder(const QString &path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

/// A whole, consistent copy of the database at `target`.
void snapshotDatabase(const QString &target)
{
    if (SessionStore *store = SessionStore::shared()) {
        try {
            // Beside the writes: a dictation finished meanwhile is stored at once, not after the copy.
            store->snapshotTo(target);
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
            fail(QStringLiteral("Could not read %1.").arg(source));
    }
}

/// The recordings a backup takes.
struct Wanted
{
    /// The snapshot's dictation ids; nothing when they cannot be read (every recording then goes in).
    std::optional<QSet<QString>> ids;
    /// Recordings a hold keeps for another history, and the hold files in the recordings folder:
    /// a restore of the backup keeps them again.
    QSet<QString> held;
    QSet<QString> holds;
};

Wanted wantedRecordings(const QString &snapshot)
{
    Wanted wanted;
    try {
        SQLite::Database db(QFile::encodeName(snapshot).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT id FROM sessions");
        QSet<QString> ids;
        while (q.executeStep())
            ids.insert(QString::fromUtf8(q.getColumn(0).getText()));
        wanted.ids = ids;
    } catch (const std::exception &) {
    }
    const QString recordings = AppPaths::recordingsFolder();
    const RecordingsHold::Held held = RecordingsHold::held(recordings, AppPaths::databaseFile());
    // Which ones are held is not known: all of them go in rather than one too few.
    if (held.unknown)
        wanted.ids.reset();
    wanted.held = held.names;
    for (const QString &file : RecordingsHold::holdFiles(recordings, AppPaths::databaseFile())) {
        const QFileInfo info(file);
        if (info.path() == QDir(recordings).path())
            wanted.holds.insert(info.fileName());
    }
    return wanted;
}

/// Puts the file `source` into the backup's working folder as `target` without reading it: a hard
/// link where the file system allows one, a copy otherwise. False when the file is gone.
bool takeFile(const QString &source, const QString &target)
{
    // Opened first, so that a file we may not read is named now rather than as a failed archive.
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        fail(QStringLiteral("Could not read %1: %2").arg(source, systemError()));
    }
    ::close(fd);
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    // Another file system (a linked recordings folder) or no links allowed there: copy it.
    if (QFile::copy(source, target))
        return true;
    if (!QFileInfo::exists(source))
        return false;
    fail(QStringLiteral("Could not read %1.").arg(source));
}

/// Everything of `folder` into `work`, as archive entries under `prefix`. Symbolic links are left
/// out, except the recordings folder itself, which some users keep on another disk.
void collect(const QString &folder, const QString &work, const QString &prefix, bool top, const Wanted &wanted,
             bool recordings, QList<ZipArchive::Entry> &entries)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    for (const QString &name : std::as_const(names)) {
        const QFileInfo info(QDir(folder).filePath(name));
        const bool recordingsFolder = top && name == recordingsName;
        if (info.isSymLink() && !(recordingsFolder && info.isDir()))
            continue;
        if (top
            && (databaseFiles.contains(name) || name == journalName || RestoreSwap::isWorkName(name)
                || name.startsWith(backupPrefix)))
            continue;
        const QString target = QDir(work).filePath(name);
        if (info.isDir()) {
            if (!makePrivateFolder(target))
                failPreparing(errno);
            entries.append({prefix + name + QLatin1Char('/'), {}});
            collect(info.filePath(), target, prefix + name + QLatin1Char('/'), false, wanted,
                    recordings || recordingsFolder, entries);
        } else if (info.isFile()) {
            if (recordings && !wanted.holds.contains(name)) {
                // Only the recordings of the snapshot's dictations and those held for another
                // history: the database is the truth, and a recording still being written has a
                // name of its own.
                if (!name.endsWith(QStringLiteral(".caf")))
                    continue;
                if (wanted.ids && !wanted.ids->contains(name.chopped(4)) && !wanted.held.contains(name))
                    continue;
            }
            if (takeFile(info.filePath(), target))
                entries.append({prefix + name, target});
        }
    }
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

/// The archive fits on the data folder's disk, or the user is told how much it lacks.
void checkSpace(const QString &archive, const QString &data)
{
    QString detail;
    const qint64 needed = ZipArchive::unpackedSize(archive, &detail);
    if (needed < 0) {
        Log::shared().append(QStringLiteral("app: restore refused, ") + detail);
        throw BackupError(BackupError::Kind::cannotOpen);
    }
    BackupManager::requireFreeSpace(data, needed + spareBytes);
}

/// Makes everything staged so far durable before the swap relies on it: one call for the whole
/// file system instead of one per file.
void syncStaging(const QString &staged)
{
    const int fd = ::open(QFile::encodeName(staged).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

/// Notes in the backup's working folder where its archive is being written, so that a launch
/// after this process died removes that too.
void noteArchive(const QString &work, const QString &folder)
{
    QFile note(QDir(work).filePath(archiveNote));
    if (note.open(QIODevice::WriteOnly))
        note.write(QFile::encodeName(folder));
}

/// Whether `name`, an archive's, is that of a damaged history kept aside or of one of its side
/// files. Nothing else of an archive is put beside the data.
bool isKeptName(const QString &name)
{
    static const QRegularExpression kept(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(databaseName)
        + QStringLiteral("\\.damaged-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}Z(-[0-9]+)?(-wal|-shm|-journal)?")));
    return kept.match(name).hasMatch();
}

bool isSideName(const QString &name)
{
    return std::any_of(sideSuffixes.begin(), sideSuffixes.end(),
                       [&name](const QString &suffix) { return name.endsWith(suffix); });
}

/// Brings the kept files at the archive's top level (`root`) into `data`: a hold among the
/// restored recordings lasts only while its kept file is there. A kept file one of whose names
/// `data` has already stays out: the user's own wins, and a log of ours beside it would be played
/// into it. Side files go in first, on disk before their file does, so that a death never leaves
/// a kept file without its log.
void bringInKeptFiles(const QString &root, const QString &data)
{
    const QDir from(root);
    const QDir to(data);
    QList<QStringList> kept; // side files first, the kept file last
    for (const QString &name : from.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!isKeptName(name) || isSideName(name) || !isRegularFile(from.filePath(name)))
            continue;
        QStringList names;
        bool taken = DurableFile::present(to.filePath(name));
        for (const QString &suffix : sideSuffixes) {
            taken = taken || DurableFile::present(to.filePath(name + suffix));
            if (isRegularFile(from.filePath(name + suffix)))
                names << name + suffix;
        }
        if (taken) {
            Log::shared().append(QStringLiteral("app: restore kept the data folder's own %1 rather than the archive's")
                                     .arg(to.filePath(name)));
            continue;
        }
        kept << names + QStringList{name};
    }
    if (kept.isEmpty())
        return;
    const auto put = [&](const QString &name) {
        const int error = moveNew(from.filePath(name), to.filePath(name));
        if (error)
            Log::shared().append(QStringLiteral("app: restore could not bring in the kept file %1: %2")
                                     .arg(to.filePath(name), systemError(error)));
        return error == 0;
    };
    // A log alone is no kept file: those of a kept file that stays out go again.
    const auto takeBack = [&to](const QStringList &sides) {
        for (const QString &name : sides)
            QFile::remove(to.filePath(name));
    };
    QList<QStringList> ready;
    for (const QStringList &names : std::as_const(kept)) {
        const QStringList sides = names.first(names.size() - 1);
        QStringList in;
        for (const QString &name : sides) {
            if (!put(name))
                break;
            in << name;
        }
        if (in == sides)
            ready << names;
        else
            takeBack(in);
    }
    DurableFile::syncFolder(data);
    for (const QStringList &names : std::as_const(ready)) {
        if (put(names.last()))
            Log::shared().append(QStringLiteral("app: restore brought in the kept file %1, which stays whatever "
                                                "becomes of the restore")
                                     .arg(to.filePath(names.last())));
        else
            takeBack(names.first(names.size() - 1));
    }
    DurableFile::syncFolder(data);
}

void writeBackup(const QString &destination)
{
    if (!AppPaths::ensureDataFolder())
        fail(QStringLiteral("The data folder could not be created."));
    const QString data = AppPaths::dataFolder();
    // Held while it works: a copy that launches meanwhile (this one may be quitting, finishing
    // the backup first) leaves it alone.
    HeldFolder work;
    if (!work.create([&data] { return QDir(data).filePath(backupPrefix + RecordId::make()); }))
        failPreparing(errno);
    const auto removeWork = qScopeGuard([&work] { QDir(work.path()).removeRecursively(); });
    const QString content = QDir(work.path()).filePath(archiveFolder);
    if (!makePrivateFolder(content))
        failPreparing(errno);

    const QString snapshot = QDir(content).filePath(databaseName);
    snapshotDatabase(snapshot);
    QList<ZipArchive::Entry> entries{{archiveFolder + QLatin1Char('/'), {}}};
    // Without an open store the copy may have brought its side files along.
    for (const QString &name : databaseFiles) {
        if (isRegularFile(QDir(content).filePath(name)))
            entries.append({archiveFolder + QLatin1Char('/') + name, QDir(content).filePath(name)});
    }
    collect(data, content, archiveFolder + QLatin1Char('/'), true, wantedRecordings(snapshot), false, entries);

    // A failure never costs an earlier backup, and the archive holds every dictation and
    // recording: it is the user's alone from its first byte on.
    AtomicFile archive(destination);
    if (!archive.begin())
        failSaving(destination, archive.error());
    noteArchive(work.path(), archive.folder());
    ZipArchive::WriteFailure failure;
    const QString error = ZipArchive::write(archive.path(), entries, &failure);
    if (!error.isEmpty() && failure.reading && !isFull(failure.systemError))
        fail(QStringLiteral("Some of your data could not be read for the backup: %1.").arg(error));
    if (!error.isEmpty())
        failSaving(destination, failure.systemError, error);
    if (!archive.commit())
        failSaving(destination, archive.error());
}

} // namespace

namespace BackupManager {

void requireFreeSpace(const QString &folder, qint64 bytes)
{
    // Asked of the file system itself: a mount table that does not match the root (a container, a
    // sandbox) cannot hide the disk from the check.
    struct statvfs disk
    {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0) {
        throw BackupError(BackupError::Kind::notEnoughSpace,
                          QStringLiteral("The free disk space for %1 could not be read: %2. Nothing was restored.")
                              .arg(folder, systemError()));
    }
    const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    if (bytes > free) {
        throw BackupError(BackupError::Kind::notEnoughSpace,
                          QStringLiteral("There is not enough free disk space to restore this backup: it needs "
                                         "%1 and only %2 are free. Free some space and try again.")
                              .arg(sizeText(bytes), sizeText(free)));
    }
}

void backup(const QString &destination)
{
    try {
        writeBackup(destination);
    } catch (const BackupError &e) {
        Log::shared().append(QStringLiteral("app: backup failed, ") + e.description());
        throw;
    }
}

void restore(const QString &archive, const RestoreSwap::StepObserver &onStep)
{
    if (!AppPaths::ensureDataFolder())
        fail(QStringLiteral("The data folder could not be created."));
    const QString data = AppPaths::dataFolder();
    checkSpace(archive, data);

    // Unpacked beside the data, on its file system: the swap is then renames, not copies. Held
    // until the swap is done and its working folders gone, so that another copy's launch meanwhile
    // neither undoes the swap nor removes the staging.
    QString id;
    HeldFolder staging;
    if (!staging.create([&data, &id] {
            id = RecordId::make();
            return RestoreSwap(data, id).stagedFolder();
        }))
        failUnpacking(errno);
    RestoreSwap swap(data, id);
    const QString staged = swap.stagedFolder();
    const auto removeStaged = qScopeGuard([&staged] { QDir(staged).removeRecursively(); });
    const QString unpacked = QDir(staged).filePath(QStringLiteral("archive"));
    if (!makePrivateFolder(unpacked))
        failUnpacking(errno);

    QString detail;
    int error = 0;
    switch (ZipArchive::extract(archive, unpacked, &detail, &error)) {
    case ZipArchive::ExtractResult::ok: break;
    case ZipArchive::ExtractResult::noSpace:
    case ZipArchive::ExtractResult::writeFailed:
        Log::shared().append(QStringLiteral("app: restore failed, ") + detail);
        failUnpacking(error);
    case ZipArchive::ExtractResult::cannotOpen:
    case ZipArchive::ExtractResult::unsafeEntry:
        Log::shared().append(QStringLiteral("app: restore refused, ") + detail);
        throw BackupError(BackupError::Kind::cannotOpen);
    }
    const QString root =
        QFileInfo(QDir(unpacked).filePath(archiveFolder)).isDir() ? QDir(unpacked).filePath(archiveFolder) : unpacked;
    if (!isRegularFile(QDir(root).filePath(databaseName)))
        throw BackupError(BackupError::Kind::notABackup);

    for (const QString &name : databaseFiles) {
        if (isRegularFile(QDir(root).filePath(name))) {
            if (const int moved = move(QDir(root).filePath(name), QDir(staged).filePath(name)))
                failUnpacking(moved);
        }
    }
    const QFileInfo recordings(QDir(root).filePath(recordingsName));
    if (recordings.isDir() && !recordings.isSymLink()) {
        if (const int moved = move(recordings.filePath(), QDir(staged).filePath(recordingsName)))
            failUnpacking(moved);
    }

    const RestoredDatabaseCheck::Outcome check = RestoredDatabaseCheck::prepare(QDir(staged).filePath(databaseName));
    if (check.verdict != RestoredDatabaseCheck::Verdict::ok)
        Log::shared().append(QStringLiteral("app: restore refused, ") + check.reason);
    if (check.verdict == RestoredDatabaseCheck::Verdict::newerVersion)
        throw BackupError(BackupError::Kind::newerVersion);
    if (check.verdict == RestoredDatabaseCheck::Verdict::notUsable)
        throw BackupError(BackupError::Kind::notABackup);
    // Before the swap: the restored holds then find the kept files they last with.
    bringInKeptFiles(root, data);
    QDir(unpacked).removeRecursively();
    syncStaging(staged);

    SessionStore *store = SessionStore::shared();
    if (!store) {
        swap.run(onStep);
    } else if (!store->withConnectionClosed([&] { swap.run(onStep); })) {
        // The connection is closed around the swap, so no write lands in a removed file.
        store->withConnectionClosed([&] { swap.undo(); });
        throw BackupError(BackupError::Kind::notABackup);
    }
    swap.discard(onStep);
}

QFuture<void> backupInBackground(const QString &destination)
{
    return DurableWork::run(QStringLiteral("Finishing the backup\u2026"), [destination] { backup(destination); });
}

QFuture<void> restoreInBackground(const QString &archive)
{
    return DurableWork::run(QStringLiteral("Finishing the restore\u2026"), [archive] { restore(archive); });
}

void clearCutShort(const QString &dataFolder)
{
    const QStringList names =
        QDir(dataFolder).entryList({backupPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString work = QDir(dataFolder).filePath(name);
        HeldFolder::unlessHeld(work, [&work] {
            QFile note(QDir(work).filePath(archiveNote));
            const QString folder = note.open(QIODevice::ReadOnly) ? QFile::decodeName(note.readAll()) : QString();
            const QFileInfo unfinished(folder);
            // Only a folder of the kind the backup makes beside an archive, never what else a
            // damaged note might name.
            if (!folder.isEmpty() && unfinished.isAbsolute() && AtomicFile::isFolderName(unfinished.fileName())
                && unfinished.isDir() && !unfinished.isSymLink()) {
                QDir(folder).removeRecursively();
                Log::shared().append(QStringLiteral("app: removed the unfinished archive of a backup that was cut "
                                                    "short, ")
                                     + folder);
            }
            QDir(work).removeRecursively();
        });
    }
}

bool relaunch(const QStringList &arguments)
{
    const QString program = QCoreApplication::applicationFilePath();
    // The new copy takes over from this one through the single-instance socket, so this copy quits
    // only once the new one runs.
    if (QProcess::startDetached(program, QStringList{SingleInstance::relaunchArgument()} + arguments))
        return true;
    Log::shared().append(QStringLiteral("app: relaunch failed, could not start ") + program);
    return false;
}

} // namespace BackupManager
