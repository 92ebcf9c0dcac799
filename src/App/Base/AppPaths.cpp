#include "App/Base/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

QString dataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Quillet"));
}

bool ensureDataFolder()
{
    return QDir().mkpath(dataFolder());
}

QString databaseFile()
{
    return QDir(dataFolder()).filePath(QStringLiteral("quillet.sqlite"));
}

QString recordingsFolder()
{
    return QDir(dataFolder()).filePath(QStringLiteral("Recordings"));
}

QString logFile()
{
    return QDir(dataFolder()).filePath(QStringLiteral("debug.log"));
}

} // namespace AppPaths
