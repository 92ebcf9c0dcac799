#include "Data/Backup/RestoreSwap.h"

#include "App/Base/Log.h"
#include "Data/Backup/BackupError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString workPrefix = QStringLiteral(".quillet-restore-");
const QString stagedPrefix = workPrefix + QStringLiteral("staged-");
const QString previousPrefix = workPrefix + QStringLiteral("previous-");
const QString discardPrefix = workPrefix + QStringLiteral("discard-");
const QString completeMark = QStringLiteral(".complete");
const QString undoMark = QStringLiteral(".undo");
const QString databaseName = QStringLiteral("quillet.sqlite");
const QStringList incomingNames{databaseName, QStringLiteral("Recordings")};

QString in(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

/// Renames within one file system; a file at the target is replaced atomically.
bool move(const QString &from, const QString &to, QString *error = nullptr)
{
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), code);
    if (code && error)
        *error = QString::fromStdString(code.message());
    return !code;
}

bool removeItem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return !exists(path) || QFile::remove(path);
}

/// Makes the renames and the mark in `folder` durable before the next step relies on them.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool writeMark(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    syncFolder(QFileInfo(path).path());
    return synced;
}

void tell(const RestoreSwap::StepObserver &onStep, const QString &step)
{
    if (onStep)
        onStep(step);
}

} // namespace

RestoreSwap::RestoreSwap(const QString &dataFolder, const QString &id)
    : m_data(dataFolder)
    , m_staged(in(dataFolder, stagedPrefix + id))
    , m_previous(in(dataFolder, previousPrefix + id))
{
}

const QStringList &RestoreSwap::replacedNames()
{
    // A journal or log belongs to the database beside it and never meets another one.
    static const QStringList names{databaseName, QStringLiteral("quillet.sqlite-wal"),
                                   QStringLiteral("quillet.sqlite-shm"), QStringLiteral("quillet.sqlite-journal"),
                                   QStringLiteral("Recordings")};
    return names;
}

bool RestoreSwap::isWorkName(const QString &name)
{
    return name.startsWith(workPrefix);
}

void RestoreSwap::run(const StepObserver &onStep)
{
    tell(onStep, QStringLiteral("begin"));
    if (::mkdir(QFile::encodeName(m_previous).constData(), 0700) != 0) {
        throw BackupError(BackupError::Kind::file, QStringLiteral("The folder %1 could not be created: %2")
                                                       .arg(m_previous, QString::fromLocal8Bit(std::strerror(errno))));
    }
    QString error;
    for (const QString &name : replacedNames()) {
        if (!exists(in(m_data, name)))
            continue;
        tell(onStep, QStringLiteral("aside ") + name);
        if (!move(in(m_data, name), in(m_previous, name), &error)) {
            rollBack(m_data, m_previous, m_staged);
            throw BackupError(BackupError::Kind::file, QStringLiteral("Could not move %1 aside: %2").arg(name, error));
        }
    }
    tell(onStep, QStringLiteral("mark"));
    syncFolder(m_data);
    if (!writeMark(in(m_previous, completeMark))) {
        rollBack(m_data, m_previous, m_staged);
        throw BackupError(BackupError::Kind::file, QStringLiteral("Could not mark the previous data as kept aside."));
    }
    for (const QString &name : incomingNames) {
        if (!exists(in(m_staged, name)))
            continue;
        tell(onStep, QStringLiteral("in ") + name);
        if (!move(in(m_staged, name), in(m_data, name), &error)) {
            rollBack(m_data, m_previous, m_staged);
            throw BackupError(BackupError::Kind::file,
                              QStringLiteral("Could not put %1 in place: %2").arg(name, error));
        }
    }
    syncFolder(m_data);
}

void RestoreSwap::undo()
{
    rollBack(m_data, m_previous, m_staged);
}

void RestoreSwap::discard(const StepObserver &onStep)
{
    tell(onStep, QStringLiteral("discard"));
    removeWork(m_previous, m_staged);
}

void RestoreSwap::finish(const QString &data, const QString &previous, const QString &staged)
{
    for (const QString &name : incomingNames) {
        if (exists(in(staged, name)) && !exists(in(data, name)))
            move(in(staged, name), in(data, name));
    }
    syncFolder(data);
    removeWork(previous, staged);
}

void RestoreSwap::rollBack(const QString &data, const QString &previous, const QString &staged)
{
    // Once the mark is there, whatever sits in the data folder under a replaced name came from the
    // archive (everything of the user's went aside first); the mark turns into `.undo` before any
    // of it goes, so a crash here still ends in an undo.
    if (exists(in(previous, completeMark)))
        move(in(previous, completeMark), in(previous, undoMark));
    const bool afterMark = exists(in(previous, undoMark));
    for (const QString &name : replacedNames()) {
        if (afterMark || exists(in(previous, name)))
            removeItem(in(data, name));
        if (exists(in(previous, name)))
            move(in(previous, name), in(data, name));
    }
    syncFolder(data);
    removeWork(previous, staged);
}

void RestoreSwap::removeWork(const QString &previous, const QString &staged)
{
    QDir(staged).removeRecursively();
    if (!QFileInfo(previous).isDir())
        return;
    // Renamed first: a folder removed halfway must never be read as data kept aside.
    const QString name = QFileInfo(previous).fileName();
    const QString discarded = in(QFileInfo(previous).path(), discardPrefix + name.mid(previousPrefix.size()));
    if (move(previous, discarded))
        QDir(discarded).removeRecursively();
}

void RestoreSwap::recover(const QString &dataFolder)
{
    const QStringList names =
        QDir(dataFolder)
            .entryList({workPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = in(dataFolder, name);
        if (name.startsWith(previousPrefix)) {
            const QString staged = in(dataFolder, stagedPrefix + name.mid(previousPrefix.size()));
            // Finished only when the restored database is really there to finish with.
            const bool forward = exists(in(path, completeMark))
                                 && (exists(in(staged, databaseName)) || exists(in(dataFolder, databaseName)));
            if (forward) {
                finish(dataFolder, path, staged);
                Log::shared().append(QStringLiteral("app: finished a restore that was cut short"));
            } else {
                rollBack(dataFolder, path, staged);
                Log::shared().append(
                    QStringLiteral("app: undid a restore that was cut short, the previous data is back"));
            }
        }
    }
    // What is left has no data aside: staging of a restore that never swapped, or removals cut short.
    const QStringList rest =
        QDir(dataFolder)
            .entryList({workPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : rest) {
        removeItem(in(dataFolder, name));
        if (name.startsWith(stagedPrefix))
            Log::shared().append(QStringLiteral("app: removed the staging of a restore that was cut short"));
    }
}
