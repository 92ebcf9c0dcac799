/*
 * Wraps POSIX open, fsync and rename so that file contents and folder entries are on disk before
 * the caller goes on. write stages the bytes in a sibling file, syncs it, renames it over the
 * target and then syncs the parent folder. createEmpty likewise syncs the new file and then its
 * folder. Errors come back through errno, which each function saves before close can overwrite it.
 */
#include "App/Base/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableFile {

bool present(const QString &path)
{
    struct stat info;
    // lstat rather than stat, so a symlink whose target is missing still counts as present.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool sync(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool createEmpty(const QString &path, bool exclusive)
{
    // Made with its mode, not changed afterwards: never readable by others, not even briefly.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0600);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    syncFolder(QFileInfo(path).absolutePath());
    errno = error;
    return synced;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // took nothing, and said no more
            return false;
        }
        done += n;
    }
    return true;
}

bool write(const QString &path, const QByteArray &content)
{
    const QByteArray writing = QFile::encodeName(path + QStringLiteral(".writing"));
    const int fd = ::open(writing.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    int error = errno;
    ::close(fd);
    // The rename runs only once the staged bytes are synced, so the target name never points at a
    // partly written file.
    if (ok && ::rename(writing.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(writing.constData());
        errno = error != 0 ? error : EIO;
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

} // namespace DurableFile
