#include "Data/Recordings/AudioArchive.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/StoreError.h"
#include "Platform/Audio/AudioFileWriter.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

QString AudioArchive::folder()
{
    // Created on every access, so it exists again right after deleteAll().
    const QString path = AppPaths::recordingsFolder();
    AppPaths::ensurePrivateFolder(path);
    return path;
}

bool AudioArchive::enabled()
{
    return Settings::shared().boolValue(Settings::keepAudio);
}

QString AudioArchive::fileURL(const QString &sessionId)
{
    if (!RecordId::isWellFormed(sessionId))
        return {};
    return QDir(folder()).filePath(sessionId + QStringLiteral(".caf"));
}

namespace {

const QString partialSuffix = QStringLiteral(".caf.partial");

/// Where a recording is written before it gets its name: hidden, and never taken for a recording.
QString partialPath(const QString &folder, const QString &sessionId)
{
    return QDir(folder).filePath(QLatin1Char('.') + sessionId + partialSuffix);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// Writes the whole recording at `path`; false with the reason in `error`.
bool writeRecording(const Recording &recording, const QString &path, QString &error)
{
    // Made for the user alone before the writer fills it.
    const int created = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (created < 0) {
        error = systemError();
        return false;
    }
    ::close(created);
    {
        AudioFileWriter writer;
        bool ok = writer.open(path, recording.format);
        for (qsizetype i = 0; ok && i < recording.buffers.size(); ++i)
            ok = writer.write(*recording.buffers[i]);
        if (!ok) {
            error = writer.error();
            return false;
        }
    } // closed: the file is complete
    // On disk before it takes the recording's name, so a power cut cannot leave an empty file there.
    const int written = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (written >= 0) {
        ::fsync(written);
        ::close(written);
    }
    return true;
}

} // namespace

void AudioArchive::save(const Recording &recording, const QString &sessionId)
{
    if (!enabled())
        return;
    const QString path = fileURL(sessionId);
    if (path.isEmpty()) {
        Log::shared().append(QStringLiteral("archive: could not save audio, the recording id is not a UUID"));
        return;
    }
    // Written under a name of its own and renamed when whole: a crash never leaves a torn file
    // under a recording's name.
    const QString partial = partialPath(QFileInfo(path).path(), sessionId);
    QString error;
    bool ok = writeRecording(recording, partial, error);
    if (ok && ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        error = systemError();
        ok = false;
    }
    if (!ok) {
        QFile::remove(partial);
        Log::shared().append(QStringLiteral("archive: could not save audio, ") + error);
    }
}

int AudioArchive::removeOrphans(SessionStore &store, qint64 minimumAgeSeconds, const QSet<QString> &held)
{
    QSet<QString> ids;
    try {
        store.withConnection([&ids](SQLite::Database &db) {
            SQLite::Statement q(db, "SELECT id FROM sessions");
            while (q.executeStep())
                ids.insert(QString::fromUtf8(q.getColumn(0).getText()));
        });
    } catch (const StoreError &e) {
        // Without the list of dictations every recording would look orphaned: keep them all.
        Log::shared().append(QStringLiteral("archive: orphan check skipped, ") + e.description());
        return 0;
    }
    // Young files may belong to a dictation whose row is being written right now.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minimumAgeSeconds);
    int orphans = 0;
    int torn = 0;
    const QFileInfoList entries = QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.lastModified().toUTC() > before)
            continue;
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) && name.endsWith(partialSuffix)) {
            if (QFile::remove(entry.filePath()))
                ++torn;
            continue;
        }
        if (held.contains(name))
            continue;
        const QString id = name.chopped(4);
        if (name.endsWith(QStringLiteral(".caf")) && RecordId::isWellFormed(id) && !ids.contains(id)
            && QFile::remove(entry.filePath()))
            ++orphans;
    }
    if (orphans > 0)
        Log::shared().append(QStringLiteral("archive: removed %1 recordings without a dictation").arg(orphans));
    if (torn > 0)
        Log::shared().append(QStringLiteral("archive: removed %1 recordings a crash left unfinished").arg(torn));
    if (orphans + torn == 0)
        Log::shared().append(QStringLiteral("archive: no recording to remove"));
    return orphans + torn;
}

void AudioArchive::remove(const QString &sessionId)
{
    const QString path = fileURL(sessionId);
    if (!path.isEmpty())
        QFile::remove(path);
}

void AudioArchive::deleteAll()
{
    QDir(AppPaths::recordingsFolder()).removeRecursively();
}

qint64 AudioArchive::totalBytes()
{
    qint64 total = 0;
    const QFileInfoList entries =
        QDir(folder()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        total += entry.size();
    return total;
}
