#include "Data/Backup/DataFolderLaunch.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Backup/RestoreSwap.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Store/DamagedDatabase.h"
#include "Data/Store/SessionStore.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace DataFolderLaunch {

void beforeStoreOpens()
{
    const QString data = AppPaths::dataFolder();
    if (!AppPaths::ensureDataFolder())
        return; // the store's open fails on its own and says so
    AppPaths::tightenDataFolder();
    RestoreSwap::recover(data);
    BackupManager::clearCutShort(data);
    // SQLite gives a new database file (and its journals after it) the default mode; made here
    // first, empty, it is the user's alone from the start.
    const int fd =
        ::open(QFile::encodeName(AppPaths::databaseFile()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

void afterStoreOpened(SessionStore *store)
{
    if (!store)
        return;
    // Recordings of a history kept aside as damaged, which could not go with it, have no
    // dictation in this one: they are all the user has of those dictations.
    const QString kept = DamagedDatabase::historyHoldingRecordings(AppPaths::recordingsFolder(), store->databaseFile());
    if (!kept.isEmpty()) {
        Log::shared().append(QStringLiteral("archive: recordings without a dictation left, the folder also holds "
                                            "those of the history kept as ")
                             + kept);
        return;
    }
    AudioArchive::removeOrphans(*store);
}

} // namespace DataFolderLaunch
