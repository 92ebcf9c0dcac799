#include "Data/Backup/DataFolderLaunch.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Backup/RestoreSwap.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Store/HistoryOpen.h"
#include "Data/Store/RecordingsHold.h"
#include "Data/Store/SessionStore.h"

#include <QDateTime>

namespace DataFolderLaunch {

void beforeStoreOpens()
{
    const QString data = AppPaths::dataFolder();
    if (!AppPaths::ensureDataFolder())
        return; // the store's open fails on its own and says so
    AppPaths::tightenDataFolder();
    RestoreSwap::recover(data);
    BackupManager::clearCutShort(data);
}

void afterStoreOpened(SessionStore *store)
{
    if (!store)
        return;
    // Recordings without a dictation in this history may be another's that could not be marked.
    if (HistoryOpen::sharedKeepsEveryRecording()) {
        Log::shared().append(
            QStringLiteral("archive: recordings without a dictation left, some may be another history's"));
        return;
    }
    // A row the history lost would make its recording look orphaned: none goes before every row
    // is known to be there.
    if (!store->checkWhole()) {
        Log::shared().append(
            QStringLiteral("archive: recordings without a dictation left, the history did not check whole"));
        return;
    }
    QString whose;
    const QDateTime heldBefore =
        RecordingsHold::heldBefore(AppPaths::recordingsFolder(), store->databaseFile(), &whose);
    if (heldBefore.isValid())
        Log::shared().append(QStringLiteral("archive: recordings without a dictation left, the folder also holds "
                                            "those of %1 (those last changed at or before %2)")
                                 .arg(whose, heldBefore.toString(Qt::ISODate)));
    AudioArchive::removeOrphans(*store, AudioArchive::kOrphanAgeSeconds, heldBefore);
}

} // namespace DataFolderLaunch
