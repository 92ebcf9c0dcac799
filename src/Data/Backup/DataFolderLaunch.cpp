#include "Data/Backup/DataFolderLaunch.h"

#include "App/Base/AppPaths.h"
#include "Data/Backup/RestoreSwap.h"

#include <QDir>

namespace DataFolderLaunch {

void beforeStoreOpens()
{
    const QString data = AppPaths::dataFolder();
    if (!QDir(data).exists())
        return;
    RestoreSwap::recover(data);
    // A backup's working folder holds only links and copies; the next backup makes its own.
    const QStringList backups =
        QDir(data).entryList({QStringLiteral(".quillet-backup-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : backups)
        QDir(QDir(data).filePath(name)).removeRecursively();
}

} // namespace DataFolderLaunch
