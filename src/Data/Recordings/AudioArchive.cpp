#include "Data/Recordings/AudioArchive.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Data/Records/RecordId.h"
#include "Platform/Audio/AudioFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void AudioArchive::save(const Recording &recording, const QString &sessionId)
{
    if (!enabled())
        return;
    const QString path = fileURL(sessionId);
    if (path.isEmpty()) {
        Log::shared().append(QStringLiteral("archive: could not save audio, the recording id is not a UUID"));
        return;
    }
    AudioFileWriter writer;
    bool ok = writer.open(path, recording.format);
    for (qsizetype i = 0; ok && i < recording.buffers.size(); ++i)
        ok = writer.write(*recording.buffers[i]);
    if (!ok)
        Log::shared().append(QStringLiteral("archive: could not save audio, ") + writer.error());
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
