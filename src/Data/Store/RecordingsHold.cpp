#include "Data/Store/RecordingsHold.h"

#include "App/Base/DurableFile.h"
#include "Data/Records/RecordId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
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
// The first line of a hold; an earlier build's holds were empty.
const QByteArray kHeading = QByteArrayLiteral("quillet recordings hold");
const QString kWriting = QStringLiteral(".writing");
const QString kRecording = QStringLiteral(".caf");
// What a hold names for every recording of a folder that could not be listed, followed by what
// that folder was (folderIdentity()); no recording's name starts so.
const QString kEverything = QStringLiteral("*");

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

/// The names a hold at `path` holds; nothing when there is none. False when it is there but
/// cannot be read as a hold (an earlier build's, or unreadable).
bool readHold(const QString &path, QSet<QString> &names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return !DurableFile::present(path);
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (file.error() != QFileDevice::NoError || lines.value(0) != kHeading)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            names.insert(QString::fromUtf8(lines[i]));
    }
    return true;
}

bool writeHold(const QString &path, const QSet<QString> &names)
{
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    QByteArray content = kHeading + '\n';
    for (const QString &name : std::as_const(sorted))
        content += name.toUtf8() + '\n';
    return DurableFile::write(path, content);
}

/// Writes the hold of `tag` naming `names`, and whatever a hold of the same history there already
/// named, in the recordings folder, else beside the database.
Written hold(const QString &folder, const QString &databaseFile, const QString &tag, const QStringList &names)
{
    QSet<QString> held(names.cbegin(), names.cend());
    for (const QString &path : {inFolder(folder, tag), besideHistory(databaseFile, tag)}) {
        QSet<QString> before;
        if (readHold(path, before))
            held.unite(before);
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

/// The holds in `folder` and those beside `databaseFile`: their paths and what each says whose
/// it is. A half-written hold is none; `clearHalfWritten` removes it too (the step that wrote it
/// did not go on, so nothing relies on it).
QList<std::pair<QString, QString>> holds(const QString &folder, const QString &databaseFile,
                                         bool clearHalfWritten = false)
{
    QList<std::pair<QString, QString>> found;
    const auto collect = [&found, clearHalfWritten](const QDir &dir, const QString &prefix) {
        for (const QString &name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
            if (!name.endsWith(kWriting))
                found.append({dir.filePath(name), name.mid(prefix.size())});
            else if (clearHalfWritten)
                QFile::remove(dir.filePath(name));
        }
    };
    if (!folder.isEmpty())
        collect(QDir(folder), kMark);
    const QFileInfo database(databaseFile);
    collect(database.dir(), database.fileName() + kMark);
    return found;
}

} // namespace

QStringList recordingsIn(const QString &folder, bool *readable)
{
    if (readable)
        *readable = true;
    QStringList names;
    if (folder.isEmpty())
        return names;
    // Listed by hand: a listing that fails must not read as an empty folder.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        if (readable)
            *readable = errno == ENOENT && !DurableFile::present(folder);
        return names;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0 && readable)
                *readable = false;
            break;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (name.endsWith(kRecording) && RecordId::isWellFormed(name.chopped(kRecording.size())))
            names << name;
    }
    ::closedir(dir);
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
    for (const auto &[path, tag] : holds(folder, databaseFile)) {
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
    for (const auto &[path, tag] : holds(folder, databaseFile, true)) {
        const bool waiting = QFileInfo(path).absolutePath() == databaseFolder;
        QSet<QString> names;
        if (!readHold(path, names)) {
            // An earlier build's hold kept every recording older than itself, as far as file times
            // tell: every recording there now is held instead, which keeps at least as much.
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
    for (const auto &[path, tag] : holds(folder, databaseFile)) {
        QString history;
        if (tag.startsWith(kKept)) {
            const QString kept = databaseFile + tag;
            if (!QFileInfo(kept).isFile()) {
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
    for (const auto &[path, tag] : holds(folder, databaseFile))
        files << path;
    return files;
}

} // namespace RecordingsHold
