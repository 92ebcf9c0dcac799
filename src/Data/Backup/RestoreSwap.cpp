#include "Data/Backup/RestoreSwap.h"

#include "App/Base/DurableFile.h"
#include "App/Base/Log.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/HeldFolder.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/RecordingsHold.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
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
const QString clearedMark = QStringLiteral(".cleared");
const QString databaseName = QStringLiteral("quillet.sqlite");
const QString recordingsName = QStringLiteral("Recordings");
const QStringList incomingNames{databaseName, recordingsName};
// Where previous recordings that could not all be carried stay, beside the data; no restore's.
const QString keptRecordingsPrefix = QStringLiteral("Recordings.before-restore-");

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

void tell(const RestoreSwap::StepObserver &onStep, const QString &step)
{
    if (onStep)
        onStep(step);
}

bool sameContent(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly) && first.readAll() == second.readAll()
           && first.error() == QFileDevice::NoError && second.error() == QFileDevice::NoError;
}

/// Puts `name` of `from` into `to` as well, leaving it where it is until the previous data goes:
/// a second link to the same file, or, on another disk (a linked recordings folder), a copy made
/// whole in `scratch` first. A name already in `to` is never replaced. Empty, or why not.
QString carryFile(const QString &from, const QString &to, const QString &name, const QString &scratch)
{
    const QByteArray target = QFile::encodeName(in(to, name));
    if (::link(QFile::encodeName(in(from, name)).constData(), target.constData()) == 0 || errno == EEXIST)
        return {};
    QFile source(in(from, name));
    const QString copy = in(scratch, QStringLiteral("carrying-") + name);
    QFile::remove(copy);
    if (!source.copy(copy))
        return in(from, name) + QStringLiteral(": ") + source.errorString();
    if (!DurableFile::sync(copy)
        || (::link(QFile::encodeName(copy).constData(), target.constData()) != 0 && errno != EEXIST))
        return in(to, name) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return {};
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
    // Said in terms of the user's own files: the working folders mean nothing to them.
    const auto notAside = [this](const QString &detail) {
        return BackupError(BackupError::Kind::file,
                           QStringLiteral("Your current data in %1 could not be set aside for the restore: %2. Nothing "
                                          "was changed.")
                               .arg(m_data, detail));
    };
    if (::mkdir(QFile::encodeName(m_previous).constData(), 0700) != 0)
        throw notAside(QString::fromLocal8Bit(std::strerror(errno)));
    QString error;
    for (const QString &name : replacedNames()) {
        if (!exists(in(m_data, name)))
            continue;
        tell(onStep, QStringLiteral("aside ") + name);
        if (!move(in(m_data, name), in(m_previous, name), &error)) {
            rollBack(m_data, m_previous, m_staged);
            throw notAside(in(m_data, name) + QStringLiteral(": ") + error);
        }
    }
    tell(onStep, QStringLiteral("mark"));
    DurableFile::syncFolder(m_data);
    if (!DurableFile::createEmpty(in(m_previous, completeMark), false)) {
        rollBack(m_data, m_previous, m_staged);
        throw notAside(QString::fromLocal8Bit(std::strerror(errno)));
    }
    for (const QString &name : incomingNames) {
        if (!exists(in(m_staged, name)))
            continue;
        tell(onStep, QStringLiteral("in ") + name);
        if (!move(in(m_staged, name), in(m_data, name), &error)) {
            rollBack(m_data, m_previous, m_staged);
            throw BackupError(BackupError::Kind::file,
                              QStringLiteral("The restored data could not be put in place as %1: %2. Your current "
                                             "data is back.")
                                  .arg(in(m_data, name), error));
        }
    }
    DurableFile::syncFolder(m_data);
}

void RestoreSwap::undo(const StepObserver &onStep)
{
    rollBack(m_data, m_previous, m_staged, onStep);
}

void RestoreSwap::discard(const StepObserver &onStep)
{
    const bool settled = settleHeld(m_data, m_previous, m_staged, onStep);
    tell(onStep, QStringLiteral("discard"));
    if (settled)
        removeWork(m_previous, m_staged);
    else
        QDir(m_staged).removeRecursively(); // the previous items stay for the next launch to settle
}

void RestoreSwap::finish(const QString &data, const QString &previous, const QString &staged,
                         const StepObserver &onStep)
{
    for (const QString &name : incomingNames) {
        if (exists(in(staged, name)) && !exists(in(data, name)))
            move(in(staged, name), in(data, name));
    }
    DurableFile::syncFolder(data);
    if (settleHeld(data, previous, staged, onStep))
        removeWork(previous, staged);
    else
        QDir(staged).removeRecursively();
}

bool RestoreSwap::settleHeld(const QString &data, const QString &previous, const QString &staged,
                             const StepObserver &onStep)
{
    const QString why = carryHeld(data, previous, staged, onStep);
    return why.isEmpty() || keepPreviousRecordings(data, previous, why, onStep);
}

QString RestoreSwap::carryHeld(const QString &data, const QString &previous, const QString &staged,
                               const StepObserver &onStep)
{
    const QString from = in(previous, recordingsName);
    if (!exists(from))
        return {};
    const QString to = in(data, recordingsName);
    const QString database = in(data, databaseName);
    const RecordingsHold::Held held = RecordingsHold::held(from, database);
    if (held.unknown)
        return QStringLiteral("which of them another history holds is not known");
    // A carry cut short may have brought holds over already: what they name is carried too.
    QStringList names(held.names.cbegin(), held.names.cend());
    for (const QString &name : RecordingsHold::held(to, database).names) {
        if (!held.names.contains(name))
            names << name;
    }
    names.sort();
    QStringList holds;
    for (const QString &file : RecordingsHold::holdFiles(from, database)) {
        const QFileInfo info(file);
        if (info.path() != QDir(from).path())
            continue; // waiting beside the history, which the restore leaves where it is
        // One the restored folder has under the same name would stand for it and name other recordings.
        if (exists(in(to, info.fileName())) && !sameContent(file, in(to, info.fileName())))
            return QStringLiteral("its hold %1 differs from the restored one").arg(info.fileName());
        holds << info.fileName();
    }

    QStringList carried;
    const auto carry = [&](const QString &name) -> QString {
        // A name already restored stays the restored one.
        if (!exists(in(from, name)) || exists(in(to, name)))
            return QString();
        tell(onStep, QStringLiteral("carry ") + name);
        if (!QFileInfo(to).isDir() && ::mkdir(QFile::encodeName(to).constData(), 0700) != 0 && errno != EEXIST)
            return to + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        const QString failed = carryFile(from, to, name, staged);
        if (failed.isEmpty())
            carried << name;
        return failed;
    };
    for (const QString &name : std::as_const(names)) {
        // A hold names recordings, never a path: a restored one may have been made by hand.
        if (!name.endsWith(QStringLiteral(".caf")) || !RecordId::isWellFormed(name.chopped(4)))
            continue;
        if (const QString failed = carry(name); !failed.isEmpty())
            return QStringLiteral("a held recording could not be carried, ") + failed;
    }
    // The holds last: one in the restored folder names recordings already there.
    for (const QString &name : std::as_const(holds)) {
        if (const QString failed = carry(name); !failed.isEmpty())
            return QStringLiteral("a hold could not be carried, ") + failed;
    }
    // Also what a carry cut short linked: its names are on disk before the previous ones go.
    if (QFileInfo(to).isDir() && !(names.isEmpty() && holds.isEmpty()))
        DurableFile::syncFolder(to);
    if (carried.isEmpty())
        return {};
    const QSet<QString> now = RecordingsHold::held(to, database).names;
    for (const QString &name : std::as_const(carried)) {
        if (names.contains(name) && !now.contains(name))
            return QStringLiteral("%1 is not held in the restored folder").arg(name);
    }
    Log::shared().append(QStringLiteral("app: restore carried the held recordings into the restored folder")
                         + (held.whose.isEmpty()
                                ? QString()
                                : QStringLiteral(", those of ") + held.whose.join(QStringLiteral(" and "))));
    return {};
}

bool RestoreSwap::keepPreviousRecordings(const QString &data, const QString &previous, const QString &why,
                                         const StepObserver &onStep)
{
    const QString from = in(previous, recordingsName);
    QString kept =
        in(data, keptRecordingsPrefix + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHHmmss"))
                     + QLatin1Char('Z'));
    if (exists(kept))
        kept += QLatin1Char('-') + QFileInfo(previous).fileName().mid(previousPrefix.size());
    tell(onStep, QStringLiteral("keep Recordings"));
    QString error;
    if (!exists(kept) && move(from, kept, &error)) {
        DurableFile::syncFolder(data);
        Log::shared().append(QStringLiteral("app: restore kept the previous recordings as %1, %2").arg(kept, why));
        return true;
    }
    Log::shared().append(QStringLiteral("app: restore left the previous data in %1, %2, and the recordings could "
                                        "not be kept as %3: %4")
                             .arg(previous, why, kept, error.isEmpty() ? QStringLiteral("it is taken") : error));
    return false;
}

void RestoreSwap::rollBack(const QString &data, const QString &previous, const QString &staged,
                           const StepObserver &onStep)
{
    // Once the mark is there, whatever sits in the data folder under a replaced name came from the
    // archive (everything of the user's went aside first). It all goes before anything of the
    // user's comes back, under `.undo`; then `.cleared` says the data folder holds nothing of the
    // archive's, and from there on nothing in it is removed: an undo cut short while putting the
    // user's items back must not take the ones already back for the archive's.
    if (exists(in(previous, completeMark)))
        move(in(previous, completeMark), in(previous, undoMark));
    if (exists(in(previous, undoMark))) {
        for (const QString &name : replacedNames()) {
            if (exists(in(data, name))) {
                tell(onStep, QStringLiteral("clear ") + name);
                removeItem(in(data, name));
            }
        }
        DurableFile::syncFolder(data);
        move(in(previous, undoMark), in(previous, clearedMark));
        DurableFile::syncFolder(previous);
    }
    const bool cleared = exists(in(previous, clearedMark));
    for (const QString &name : replacedNames()) {
        if (!exists(in(previous, name)))
            continue;
        tell(onStep, QStringLiteral("back ") + name);
        // Before the mark nothing of the archive's is in yet; a name both here and aside is a
        // leftover of ours.
        if (!cleared)
            removeItem(in(data, name));
        move(in(previous, name), in(data, name));
    }
    DurableFile::syncFolder(data);
    removeWork(previous, staged);
}

void RestoreSwap::removeWork(const QString &previous, const QString &staged)
{
    if (QFileInfo(previous).isDir()) {
        // Renamed first: a folder removed halfway must never be read as data kept aside.
        const QString name = QFileInfo(previous).fileName();
        const QString discarded = in(QFileInfo(previous).path(), discardPrefix + name.mid(previousPrefix.size()));
        if (move(previous, discarded))
            QDir(discarded).removeRecursively();
    }
    // Last: while a restore runs, its staging holds the lot (HeldFolder).
    QDir(staged).removeRecursively();
}

bool RestoreSwap::recover(const QString &dataFolder, const std::function<bool()> &stopped)
{
    // Each restore's working folders, by the id they share. A live restore (one that another copy,
    // still quitting, is finishing) holds its staging: it is swapping the very files this copy is
    // about to open, so this copy waits for it, then finds its work done.
    const QStringList names =
        QDir(dataFolder)
            .entryList({workPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList ids;
    for (const QString &name : names) {
        for (const QString &prefix : {stagedPrefix, previousPrefix, discardPrefix}) {
            if (name.startsWith(prefix) && !ids.contains(name.mid(prefix.size())))
                ids.append(name.mid(prefix.size()));
        }
    }
    for (const QString &id : std::as_const(ids)) {
        const QString staged = in(dataFolder, stagedPrefix + id);
        const auto waiting = [] {
            Log::shared().append(
                QStringLiteral("app: waiting for a restore that another copy of Quillet is finishing"));
        };
        const bool cleared = HeldFolder::onceFree(
            staged, waiting,
            [&] {
                const QString previous = in(dataFolder, previousPrefix + id);
                if (QFileInfo(previous).isDir()) {
                    // Finished only when the restored database is really there to finish with.
                    const bool forward = exists(in(previous, completeMark))
                                         && (exists(in(staged, databaseName)) || exists(in(dataFolder, databaseName)));
                    if (forward) {
                        finish(dataFolder, previous, staged);
                        Log::shared().append(QStringLiteral("app: finished a restore that was cut short"));
                    } else {
                        rollBack(dataFolder, previous, staged);
                        Log::shared().append(
                            QStringLiteral("app: undid a restore that was cut short, the previous data is back"));
                    }
                }
                // What is left has no data aside: staging of a restore that never swapped, or removals
                // cut short.
                if (exists(staged)) {
                    removeItem(staged);
                    Log::shared().append(QStringLiteral("app: removed the staging of a restore that was cut short"));
                }
                removeItem(in(dataFolder, discardPrefix + id));
            },
            stopped);
        if (!cleared)
            return false;
    }
    // Anything else of that prefix is of no restore at all.
    for (const QString &name : names) {
        const bool ofARestore = std::any_of(ids.cbegin(), ids.cend(),
                                            [&name](const QString &id) { return name.endsWith(id) && !id.isEmpty(); });
        if (!ofARestore)
            removeItem(in(dataFolder, name));
    }
    return true;
}
