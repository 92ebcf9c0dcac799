#include "Data/Store/RecordingsHold.h"

#include "App/Base/DurableFile.h"
#include "Data/Records/RecordId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingsHold {

namespace {

// A hold's name is ".recordings-of" followed by what names the history: what a kept file's name
// adds to the database's (".damaged-<UTC time>"), or a history that is not there.
const QString kMark = QStringLiteral(".recordings-of");
const QString kKept = QStringLiteral(".damaged-");
const QString kEarlier = QStringLiteral(".an-earlier-history-");
// The first line of a hold; its last ("end <count>") counts the names between, so that a hold a
// disk cut short, though told to keep it, reads as such. An earlier build's holds began with the
// heading before, which no cut of this one reads as, and had no end line; those of one earlier
// still were empty.
const QByteArray kHeading = QByteArrayLiteral("quillet hold of recordings");
const QByteArray kUncountedHeading = QByteArrayLiteral("quillet recordings hold");
const QByteArray kEnd = QByteArrayLiteral("end ");
const QString kWriting = QStringLiteral(".writing");
const QString kRecording = QStringLiteral(".caf");
// What a hold names for every recording of a folder that could not be listed, followed by what
// that folder was (folderIdentity()); no recording's name starts so.
const QString kEverything = QStringLiteral("*");

std::mutex lookMutex;
std::function<int(const QString &)> lookFails;

/// The errno a test has a look at `path` fail with; 0 for none.
int injectedFailure(const QString &path)
{
    std::function<int(const QString &)> fails;
    {
        std::lock_guard lock(lookMutex);
        fails = lookFails;
    }
    return fails ? fails(path) : 0;
}

/// Adds the names in `folder` to `names`; none where there is no folder. Listed by hand: false
/// when something is there that cannot be listed whole (a link to a disk not mounted, a folder
/// that cannot be read, a read that fails on the way), which must not read as a folder without it.
bool listFolder(const QString &folder, QStringList &names)
{
    const int injected = injectedFailure(folder);
    DIR *dir = injected != 0 ? nullptr : ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return (injected != 0 ? injected : errno) == ENOENT && !DurableFile::present(folder);
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    return error == 0;
}

/// Whether nothing is under `kept`, surely: only then does its hold end. A look that fails
/// otherwise (a disk error, a home it may not search) tells nothing, nor does something else in
/// its place.
bool keptGone(const QString &kept)
{
    const int injected = injectedFailure(kept);
    if (injected != 0)
        return injected == ENOENT;
    struct stat info;
    return ::lstat(QFile::encodeName(kept).constData(), &info) != 0 && errno == ENOENT;
}

/// What `kept`'s name adds to the database's.
QString keptTag(const QString &kept)
{
    const QString name = QFileInfo(kept).fileName();
    return name.mid(name.lastIndexOf(kKept));
}

/// What is at `folder`: where a link leads (a disk that is not mounted leaves it leading nowhere),
/// else the device and inode of what is there. The recordings of a folder that could not be listed
/// are that folder's: not those of another folder put in its place, nor of none.
QString folderIdentity(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return QStringLiteral("none");
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        return QStringLiteral("link:") + (length > 0 ? QFile::decodeName(QByteArray(target, length)) : QString());
    }
    return QStringLiteral("%1:%2").arg(qulonglong(info.st_dev)).arg(qulonglong(info.st_ino));
}

/// Takes the "every recording of a folder" names out of `names`; gives what each folder was.
QStringList takeEverything(QSet<QString> &names)
{
    QStringList folders;
    for (auto it = names.begin(); it != names.end();) {
        if (it->startsWith(kEverything)) {
            folders << it->mid(kEverything.size());
            it = names.erase(it);
        } else {
            ++it;
        }
    }
    return folders;
}

QString stamp(const QDateTime &at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHHmmss")) + QLatin1Char('Z');
}

/// Where the hold of `tag` goes in the recordings folder, and where it waits beside the database.
QString inFolder(const QString &folder, const QString &tag)
{
    return QDir(folder).filePath(kMark + tag);
}

QString besideHistory(const QString &databaseFile, const QString &tag)
{
    return databaseFile + kMark + tag;
}

/// Adds the names a hold at `path` holds to `names`; nothing when there is none (something not a
/// file in its place is none either, as holds() sees it). False, adding none, when it is there but
/// does not read whole: unreadable, cut short, or an earlier build's.
bool readHold(const QString &path, QSet<QString> &names)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = file.readAll().split('\n');
    if (file.error() != QFileDevice::NoError)
        return false;
    if (lines.value(0) == kHeading) {
        // Whole only to an end line that counts every name before it and ends the file.
        if (lines.size() < 3 || !lines.constLast().isEmpty())
            return false;
        lines.removeLast();
        const QByteArray end = lines.takeLast();
        bool counted = false;
        const qint64 count = end.mid(kEnd.size()).toLongLong(&counted);
        if (!end.startsWith(kEnd) || !counted || count != lines.size() - 1)
            return false;
    } else if (lines.value(0) != kUncountedHeading) {
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            names.insert(QString::fromUtf8(lines[i]));
    }
    return true;
}

bool writeHold(const QString &path, const QSet<QString> &names)
{
    QStringList sorted;
    for (const QString &name : names) {
        if (!name.isEmpty())
            sorted << name;
    }
    sorted.sort();
    QByteArray content = kHeading + '\n';
    for (const QString &name : std::as_const(sorted))
        content += name.toUtf8() + '\n';
    content += kEnd + QByteArray::number(sorted.size()) + '\n';
    return DurableFile::write(path, content);
}

/// Writes the hold of `tag` naming `names`, and whatever a hold of the same history there already
/// named, in the recordings folder, else beside the database.
Written hold(const QString &folder, const QString &databaseFile, const QString &tag, const QStringList &names)
{
    QSet<QString> held(names.cbegin(), names.cend());
    for (const QString &path : {inFolder(folder, tag), besideHistory(databaseFile, tag)}) {
        // What a hold there that does not read whole named is not known: the new one holds every
        // recording in the folder instead, named once a launch can list it (settle()).
        if (!readHold(path, held))
            held.insert(kEverything + folderIdentity(folder));
    }
    if (writeHold(inFolder(folder, tag), held)) {
        QFile::remove(besideHistory(databaseFile, tag));
        return Written::inFolder;
    }
    const int error = errno;
    if (writeHold(besideHistory(databaseFile, tag), held))
        return Written::besideHistory;
    errno = error; // the recordings folder's own reason first: it is where the hold belongs
    return Written::nowhere;
}

/// The holds in `folder` and those beside `databaseFile`.
struct Holds
{
    /// Each hold's path, and what says whose it is.
    QList<std::pair<QString, QString>> found;
    /// What a death left of a hold being written: none, as the step that wrote it did not go on.
    QStringList halfWritten;
    /// False when a folder could not be listed whole: there may be more.
    bool whole = true;
};

Holds holds(const QString &folder, const QString &databaseFile)
{
    Holds listed;
    const auto collect = [&listed](const QString &path, const QString &prefix) {
        QStringList names;
        if (!listFolder(path, names))
            listed.whole = false;
        names.sort();
        const QDir dir(path);
        for (const QString &name : std::as_const(names)) {
            if (!name.startsWith(prefix))
                continue;
            const QString file = dir.filePath(name);
            struct stat info;
            if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
                // A link that leads nowhere is no hold, as a folder is not; a look that fails
                // otherwise may hide one.
                if (errno != ENOENT)
                    listed.whole = false;
            } else if (!S_ISREG(info.st_mode)) {
                continue;
            } else if (name.endsWith(kWriting)) {
                listed.halfWritten << file;
            } else {
                listed.found.append({file, name.mid(prefix.size())});
            }
        }
    };
    if (!folder.isEmpty())
        collect(folder, kMark);
    const QFileInfo database(databaseFile);
    collect(database.path(), database.fileName() + kMark);
    return listed;
}

} // namespace

QStringList recordingsIn(const QString &folder, bool *readable)
{
    if (readable)
        *readable = true;
    QStringList names;
    if (folder.isEmpty())
        return names;
    QStringList entries;
    if (!listFolder(folder, entries) && readable)
        *readable = false;
    for (const QString &name : std::as_const(entries)) {
        if (name.endsWith(kRecording) && RecordId::isWellFormed(name.chopped(kRecording.size())))
            names << name;
    }
    names.sort();
    return names;
}

QStringList everythingIn(const QString &folder)
{
    bool readable = true;
    const QStringList names = recordingsIn(folder, &readable);
    return readable ? names : QStringList{kEverything + folderIdentity(folder)};
}

Written holdFor(const QString &folder, const QString &databaseFile, const QString &kept, const QStringList &names)
{
    return hold(folder, databaseFile, keptTag(kept), names);
}

Written holdForEarlierHistory(const QString &folder, const QString &databaseFile, const QDateTime &at,
                              const QStringList &names)
{
    // A launch that cannot get further (a history it cannot make) comes here each time: what an
    // earlier hold already keeps needs no other.
    QSet<QString> held;
    std::optional<Written> where;
    for (const auto &[path, tag] : holds(folder, databaseFile).found) {
        if (tag.startsWith(kEarlier) && readHold(path, held))
            where = QFileInfo(path).absolutePath() == QFileInfo(databaseFile).absolutePath() ? Written::besideHistory
                                                                                             : Written::inFolder;
    }
    if (where
        && std::all_of(names.cbegin(), names.cend(), [&held](const QString &name) { return held.contains(name); }))
        return *where;
    return hold(folder, databaseFile, kEarlier + stamp(at), names);
}

Place keepWith(const QString &folder, const QString &databaseFile, const QString &kept)
{
    Place place;
    if (folder.isEmpty())
        return place;
    const QString clean = QDir::cleanPath(folder);
    const QString target = clean + keptTag(kept);
    const QFileInfo info(clean);
    if (!DurableFile::present(clean)) {
        // Moved already by a keep that a death cut short.
        if (QFileInfo(target).isDir()) {
            place.folder = target;
            place.moved = true;
        }
        return place;
    }
    // A link stays: the recordings live where the user put them, and new ones go there too.
    if (info.isDir() && !info.isSymLink() && !DurableFile::present(target) && QDir().rename(clean, target)) {
        DurableFile::syncFolder(info.absolutePath());
        place.folder = target;
        place.moved = true;
        return place;
    }
    const QStringList names = everythingIn(clean);
    if (names.isEmpty())
        return place;
    place.folder = clean;
    place.held = holdFor(clean, databaseFile, kept, names) != Written::nowhere;
    return place;
}

void settle(const QString &folder, const QString &databaseFile)
{
    if (folder.isEmpty())
        return;
    const QString databaseFolder = QFileInfo(databaseFile).absolutePath();
    // Listed only for a hold that needs what is there now: most launches have none.
    bool readable = true;
    std::optional<QSet<QString>> listing;
    const auto present = [&]() -> const QSet<QString> & {
        if (!listing) {
            const QStringList names = recordingsIn(folder, &readable);
            listing.emplace(names.cbegin(), names.cend());
        }
        return *listing;
    };
    // Nothing is settled from a listing that failed: which holds it missed is not known, and a
    // launch that lists them all settles them.
    const Holds listed = holds(folder, databaseFile);
    if (!listed.whole)
        return;
    for (const QString &path : listed.halfWritten)
        QFile::remove(path);
    for (const auto &[path, tag] : listed.found) {
        const bool waiting = QFileInfo(path).absolutePath() == databaseFolder;
        QSet<QString> names;
        if (!readHold(path, names)) {
            // An earlier build's hold kept every recording older than itself, as far as file times
            // tell: every recording there now is held instead, which keeps at least as much. One
            // that is cut short stays as it is, holding every recording.
            QFile old(path);
            const QSet<QString> &here = present();
            if (readable && old.open(QIODevice::ReadOnly) && old.size() == 0) {
                old.close();
                writeHold(path, here);
            }
            continue;
        }
        const QStringList everything = takeEverything(names);
        if (!everything.isEmpty()) {
            // Named only from the very folder that could not be listed, once it can: another put in
            // its place, or none, would name none of its recordings, and they would go.
            const QString now = folderIdentity(folder);
            const QSet<QString> &here = present();
            if (!readable || std::any_of(everything.cbegin(), everything.cend(), [&now](const QString &was) {
                    return was != now;
                }))
                continue;
            names.unite(here);
            if (!writeHold(path, names))
                continue;
        }
        if (waiting && QFileInfo(folder).isDir() && readHold(inFolder(folder, tag), names)
            && writeHold(inFolder(folder, tag), names)) {
            QFile::remove(path);
            DurableFile::syncFolder(databaseFolder);
        }
    }
}

Held held(const QString &folder, const QString &databaseFile)
{
    Held result;
    const Holds listed = holds(folder, databaseFile);
    result.unknown = !listed.whole; // a hold the listing missed may name any of them
    for (const auto &[path, tag] : listed.found) {
        QString history;
        if (tag.startsWith(kKept)) {
            const QString kept = databaseFile + tag;
            if (keptGone(kept)) {
                QFile::remove(path);
                continue;
            }
            history = QStringLiteral("the history kept as ") + kept;
        } else if (tag.startsWith(kEarlier)) {
            history = QStringLiteral("an earlier history");
        } else {
            continue;
        }
        if (!readHold(path, result.names) || !takeEverything(result.names).isEmpty())
            result.unknown = true;
        if (!result.whose.contains(history))
            result.whose << history;
    }
    return result;
}

QStringList holdFiles(const QString &folder, const QString &databaseFile)
{
    QStringList files;
    for (const auto &[path, tag] : holds(folder, databaseFile).found)
        files << path;
    return files;
}

void setLookFails(std::function<int(const QString &path)> fails)
{
    std::lock_guard lock(lookMutex);
    lookFails = std::move(fails);
}

} // namespace RecordingsHold
