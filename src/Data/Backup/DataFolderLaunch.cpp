#include "Data/Backup/DataFolderLaunch.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Backup/RestoreSwap.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Store/HistoryOpen.h"
#include "Data/Store/RecordingsHold.h"
#include "Data/Store/SessionStore.h"

namespace DataFolderLaunch {

void beforeStoreOpens()
{
    const QString data = AppPaths::dataFolder();
    if (!AppPaths::ensureDataFolder())
        return; // the store's open fails on its own and says so
    AppPaths::tightenDataFolder();
    // A quit while another copy finishes a restore ends the wait; the history is not opened then.
    if (!RestoreSwap::recover(data, [] { return HistoryOpen::waitingStopped(); }))
        return;
    BackupManager::clearCutShort(data);
}

void afterStoreOpened(SessionStore *store)
{
    if (!store)
        return;
    // Another copy may have the history too: what it stores meanwhile would look orphaned here.
    if (!HistoryOpen::sharedHeldAlone()) {
        Log::shared().append(QStringLiteral("archive: recordings without a dictation left, the history is not "
                                            "locked against other copies of Quillet"));
        return;
    }
    // A row the history lost would make its recording look orphaned: none goes before every row
    // is known to be there.
    if (!store->checkWhole()) {
        Log::shared().append(
            QStringLiteral("archive: recordings without a dictation left, the history did not check whole"));
        return;
    }
    const RecordingsHold::Held held = RecordingsHold::held(AppPaths::recordingsFolder(), store->databaseFile());
    if (held.unknown) {
        Log::shared().append(QStringLiteral("archive: recordings without a dictation left, which of them another "
                                            "history holds is not known yet"));
        return;
    }
    if (!held.whose.isEmpty())
        Log::shared().append(QStringLiteral("archive: recordings without a dictation left, the folder also holds "
                                            "those of ")
                             + held.whose.join(QStringLiteral(" and ")));
    AudioArchive::removeOrphans(*store, AudioArchive::kOrphanAgeSeconds, held.names);
}

} // namespace DataFolderLaunch
