#include "Data/Store/RecordingsHold.h"

#include "App/Base/DurableFile.h"
#include "Data/Records/RecordId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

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

/// What `kept`'s name adds to the database's.
QString keptTag(const QString &kept)
{
    const QString name = QFileInfo(kept).fileName();
    return name.mid(name.lastIndexOf(kKept));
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
/// it is; a half-written hold is none.
QList<std::pair<QString, QString>> holds(const QString &folder, const QString &databaseFile)
{
    QList<std::pair<QString, QString>> found;
    const auto collect = [&found](const QDir &dir, const QString &prefix) {
        for (const QString &name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
            if (!name.endsWith(kWriting))
                found.append({dir.filePath(name), name.mid(prefix.size())});
        }
    };
    if (!folder.isEmpty())
        collect(QDir(folder), kMark);
    const QFileInfo database(databaseFile);
    collect(database.dir(), database.fileName() + kMark);
    return found;
}

} // namespace

QStringList recordingsIn(const QString &folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    for (const QString &name : QDir(folder).entryList({QLatin1Char('*') + kRecording}, QDir::Files)) {
        if (RecordId::isWellFormed(name.chopped(kRecording.size())))
            names << name;
    }
    return names;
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
    const QString clean = QDir::cleanPath(folder);
    if (folder.isEmpty() || !QFileInfo(clean).isDir())
        return place;
    const QString target = clean + keptTag(kept);
    place.moved = !DurableFile::present(target) && QDir().rename(clean, target);
    if (place.moved) {
        DurableFile::syncFolder(QFileInfo(clean).absolutePath());
        place.folder = target;
        return place;
    }
    const QStringList names = recordingsIn(clean);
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
    const QFileInfo database(databaseFile);
    for (const auto &[path, tag] : holds(folder, databaseFile)) {
        const bool waiting = QFileInfo(path).absolutePath() == database.absolutePath();
        QSet<QString> names;
        if (readHold(path, names)) {
            if (waiting && QFileInfo(folder).isDir() && readHold(inFolder(folder, tag), names)
                && writeHold(inFolder(folder, tag), names)) {
                QFile::remove(path);
                DurableFile::syncFolder(database.absolutePath());
            }
            continue;
        }
        // An earlier build's hold kept every recording older than itself, as far as file times
        // tell: every recording there now is held instead, which keeps at least as much.
        QFile old(path);
        if (old.open(QIODevice::ReadOnly) && old.size() == 0) {
            old.close();
            const QStringList all = recordingsIn(folder);
            writeHold(path, QSet<QString>(all.cbegin(), all.cend()));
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
        if (!readHold(path, result.names))
            result.unknown = true;
        if (!result.whose.contains(history))
            result.whose << history;
    }
    return result;
}

} // namespace RecordingsHold
