#include "Data/Store/RecordingsHold.h"

#include "App/Base/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RecordingsHold {

namespace {

// A mark is ".recordings-of" followed by what names the history: what a kept file's name adds to
// the database's (".damaged-<UTC time>"), or a history that is not there.
const QString kMark = QStringLiteral(".recordings-of");
const QString kKept = QStringLiteral(".damaged-");
const QString kEarlier = QStringLiteral(".an-earlier-history-");

/// What `kept`'s name adds to the database's.
QString keptMark(const QString &kept)
{
    return QFileInfo(kept).fileName().mid(QFileInfo(kept).fileName().lastIndexOf(kKept));
}

bool writeMark(const QString &folder, const QString &name)
{
    // Its own time is the hold's: a recording made after it is the open history's.
    return DurableFile::createEmpty(QDir(folder).filePath(kMark + name), false);
}

} // namespace

bool holdsAny(const QString &folder)
{
    return !folder.isEmpty() && !QDir(folder).entryList({QStringLiteral("*.caf")}, QDir::Files).isEmpty();
}

Place keepWith(const QString &folder, const QString &kept)
{
    Place place;
    const QString clean = QDir::cleanPath(folder);
    if (folder.isEmpty() || !QFileInfo(clean).isDir())
        return place;
    const QString target = clean + keptMark(kept);
    place.moved = !DurableFile::present(target) && QDir().rename(clean, target);
    if (place.moved) {
        DurableFile::syncFolder(QFileInfo(clean).absolutePath());
        place.folder = target;
        return place;
    }
    place.folder = clean;
    place.held = holdFor(clean, kept);
    return place;
}

bool holdFor(const QString &folder, const QString &kept)
{
    return writeMark(folder, keptMark(kept));
}

bool holdForEarlierHistory(const QString &folder, const QDateTime &at)
{
    return writeMark(folder, kEarlier + at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHHmmss")) + QLatin1Char('Z'));
}

QDateTime heldBefore(const QString &folder, const QString &databaseFile, QString *whose)
{
    QDateTime latest;
    const QDir dir(folder);
    for (const QFileInfo &mark : dir.entryInfoList({kMark + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QString named = mark.fileName().mid(kMark.size());
        QString history;
        if (named.startsWith(kKept)) {
            const QString kept = databaseFile + named;
            if (!QFileInfo(kept).isFile()) {
                QFile::remove(mark.filePath());
                continue;
            }
            history = QStringLiteral("the history kept as ") + kept;
        } else if (named.startsWith(kEarlier)) {
            history = QStringLiteral("an earlier history");
        } else {
            continue;
        }
        const QDateTime at = mark.lastModified().toUTC();
        if (!latest.isValid() || at > latest) {
            latest = at;
            if (whose)
                *whose = history;
        }
    }
    return latest;
}

} // namespace RecordingsHold
