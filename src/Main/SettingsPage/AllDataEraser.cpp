#include "Main/SettingsPage/AllDataEraser.h"

#include "App/Base/AppPaths.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Store/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace AllDataEraser {

void eraseAll(SessionStore *store, const QDateTime &now)
{
    QStringList ids;
    bool rowsDeleted = false;
    if (store) {
        try {
            ids = store->deleteAllSessionsListingIds();
            rowsDeleted = true;
        } catch (const std::exception &) {
            // The rows stay; the recordings go all the same, below.
        }
    }
    if (!rowsDeleted) {
        AudioArchive::deleteAll();
        return;
    }
    for (const QString &id : std::as_const(ids))
        AudioArchive::remove(id);
    // What is left either belongs to a dictation being stored right now, or is a leftover.
    const QDir folder(AppPaths::recordingsFolder());
    const QFileInfoList left = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : left) {
        if (file.lastModified().secsTo(now) >= strayAgeSeconds)
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace AllDataEraser
