#include "App/Base/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>

namespace AppPaths {

QString dataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Quillet"));
}

bool ensureDataFolder()
{
    return ensurePrivateFolder(dataFolder());
}

bool ensurePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !ensurePrivateFolder(parent))
        return false;
    // Made with its mode rather than changed afterwards: never readable by others, not even briefly.
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(clean).isDir();
}

namespace {

/// Folders 0700 and files without any bit for others; links are left alone, as what they point at
/// is not ours to change.
void tightenEntries(const QString &folder, bool descend)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        const QByteArray item = QFile::encodeName(path);
        struct stat info;
        if (::lstat(item.constData(), &info) != 0)
            continue;
        if ((info.st_mode & 077) != 0) {
            if (S_ISDIR(info.st_mode))
                ::chmod(item.constData(), 0700);
            else if (S_ISREG(info.st_mode))
                ::chmod(item.constData(), info.st_mode & 0700);
        }
        if (descend && S_ISDIR(info.st_mode))
            tightenEntries(path, false);
    }
}

} // namespace

void tightenDataFolder()
{
    const QString folder = dataFolder();
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat info;
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if ((info.st_mode & 077) != 0)
        ::chmod(encoded.constData(), 0700);
    // The top level and the recordings in their folder; nothing Quillet keeps goes deeper.
    tightenEntries(folder, true);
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
