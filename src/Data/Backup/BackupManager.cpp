#include "Data/Backup/BackupManager.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/SingleInstance.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/RestoredDatabaseCheck.h"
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
#include <QLocale>
#include <QProcess>
#include <QPromise>
#include <QScopeGuard>
#include <QSet>
#include <QtConcurrent>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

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
const QString recordingsName = QStringLiteral("Recordings");
// A backup's own working folder in the data folder: same file system, so its recordings are links.
const QString backupPrefix = QStringLiteral(".quillet-backup-");
// Room kept free beyond the unpacked archive, for the journal of bringing its database up to date.
constexpr qint64 spareBytes = 16 * 1024 * 1024;

[[noreturn]] void fail(const QString &description)
{
    throw BackupError(BackupError::Kind::file, description);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool isRegularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

bool move(const QString &from, const QString &to)
{
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), code);
    return !code;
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

/// The dictation ids of the snapshot, or nothing when it cannot be read (every recording then goes in).
std::optional<QSet<QString>> sessionIds(const QString &snapshot)
{
    try {
        SQLite::Database db(QFile::encodeName(snapshot).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT id FROM sessions");
        QSet<QString> ids;
        while (q.executeStep())
            ids.insert(QString::fromUtf8(q.getColumn(0).getText()));
        return ids;
    } catch (const std::exception &) {
        return std::nullopt;
    }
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
void collect(const QString &folder, const QString &work, const QString &prefix, bool top,
             const std::optional<QSet<QString>> &ids, bool recordings, QList<ZipArchive::Entry> &entries)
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
                fail(QStringLiteral("Could not prepare the backup: %1").arg(systemError()));
            entries.append({prefix + name + QLatin1Char('/'), {}});
            collect(info.filePath(), target, prefix + name + QLatin1Char('/'), false, ids,
                    recordings || recordingsFolder, entries);
        } else if (info.isFile()) {
            if (recordings) {
                // Only the recordings of the snapshot's dictations: the database is the truth, and
                // a recording still being written has a name of its own.
                if (!name.endsWith(QStringLiteral(".caf")))
                    continue;
                if (ids && !ids->contains(name.chopped(4)))
                    continue;
            }
            if (takeFile(info.filePath(), target))
                entries.append({prefix + name, target});
        }
    }
}

void runInBackground(QPromise<void> &promise, const std::function<void()> &work)
{
    try {
        work();
    } catch (...) {
        promise.setException(std::current_exception());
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
    if (!AppPaths::ensureDataFolder())
        fail(QStringLiteral("The data folder could not be created."));
    const QString work = QDir(AppPaths::dataFolder()).filePath(backupPrefix + RecordId::make());
    if (!makePrivateFolder(work))
        fail(QStringLiteral("The folder %1 could not be created: %2").arg(work, systemError()));
    const auto removeWork = qScopeGuard([&work] { QDir(work).removeRecursively(); });
    const QString content = QDir(work).filePath(archiveFolder);
    if (!makePrivateFolder(content))
        fail(QStringLiteral("The folder %1 could not be created: %2").arg(content, systemError()));

    const QString snapshot = QDir(content).filePath(databaseName);
    snapshotDatabase(snapshot);
    QList<ZipArchive::Entry> entries{{archiveFolder + QLatin1Char('/'), {}}};
    // Without an open store the copy may have brought its side files along.
    for (const QString &name : databaseFiles) {
        if (isRegularFile(QDir(content).filePath(name)))
            entries.append({archiveFolder + QLatin1Char('/') + name, QDir(content).filePath(name)});
    }
    collect(AppPaths::dataFolder(), content, archiveFolder + QLatin1Char('/'), true, sessionIds(snapshot), false,
            entries);

    // Written beside the destination, then renamed over it: a failure never costs an earlier backup.
    const QFileInfo target(destination);
    const QString partial =
        target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".partial-") + RecordId::make());
    // The archive holds every dictation and recording: no more readable than the data folder, from
    // its first byte on. libzip writes its temporary file with the mode of the file it replaces.
    const int fd = ::open(QFile::encodeName(partial).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(QStringLiteral("Could not write %1: %2").arg(partial, systemError()));
    ::close(fd);
    const QString error = ZipArchive::write(partial, entries);
    if (!error.isEmpty()) {
        QFile::remove(partial);
        fail(error);
    }
    if (::chmod(QFile::encodeName(partial).constData(), 0600) != 0) {
        const QString reason = systemError();
        QFile::remove(partial);
        fail(QStringLiteral("Could not write %1: %2").arg(partial, reason));
    }
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(destination).toStdString(),
                            code);
    if (code) {
        QFile::remove(partial);
        fail(QString::fromStdString(code.message()));
    }
}

void restore(const QString &archive, const RestoreSwap::StepObserver &onStep)
{
    if (!AppPaths::ensureDataFolder())
        fail(QStringLiteral("The data folder could not be created."));
    const QString data = AppPaths::dataFolder();
    checkSpace(archive, data);

    // Unpacked beside the data, on its file system: the swap is then renames, not copies.
    RestoreSwap swap(data, RecordId::make());
    const QString staged = swap.stagedFolder();
    if (!makePrivateFolder(staged))
        fail(QStringLiteral("The folder %1 could not be created: %2").arg(staged, systemError()));
    const auto removeStaged = qScopeGuard([&staged] { QDir(staged).removeRecursively(); });
    const QString unpacked = QDir(staged).filePath(QStringLiteral("archive"));
    if (!makePrivateFolder(unpacked))
        fail(QStringLiteral("The folder %1 could not be created: %2").arg(unpacked, systemError()));

    QString detail;
    switch (ZipArchive::extract(archive, unpacked, &detail)) {
    case ZipArchive::ExtractResult::ok: break;
    case ZipArchive::ExtractResult::writeFailed: fail(QStringLiteral("The backup could not be unpacked: ") + detail);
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
        if (isRegularFile(QDir(root).filePath(name)) && !move(QDir(root).filePath(name), QDir(staged).filePath(name)))
            fail(QStringLiteral("Could not stage ") + name + QStringLiteral("."));
    }
    const QFileInfo recordings(QDir(root).filePath(recordingsName));
    if (recordings.isDir() && !recordings.isSymLink()
        && !move(recordings.filePath(), QDir(staged).filePath(recordingsName)))
        fail(QStringLiteral("Could not stage the recordings."));
    QDir(unpacked).removeRecursively();

    const RestoredDatabaseCheck::Outcome check = RestoredDatabaseCheck::prepare(QDir(staged).filePath(databaseName));
    if (check.verdict != RestoredDatabaseCheck::Verdict::ok)
        Log::shared().append(QStringLiteral("app: restore refused, ") + check.reason);
    if (check.verdict == RestoredDatabaseCheck::Verdict::newerVersion)
        throw BackupError(BackupError::Kind::newerVersion);
    if (check.verdict == RestoredDatabaseCheck::Verdict::notUsable)
        throw BackupError(BackupError::Kind::notABackup);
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
    return QtConcurrent::run(
        [destination](QPromise<void> &promise) { runInBackground(promise, [&destination] { backup(destination); }); });
}

QFuture<void> restoreInBackground(const QString &archive)
{
    return QtConcurrent::run(
        [archive](QPromise<void> &promise) { runInBackground(promise, [&archive] { restore(archive); }); });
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
