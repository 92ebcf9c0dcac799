#include "Data/Backup/HeldFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray lockFile(const QString &folder)
{
    return QFile::encodeName(QDir(folder).filePath(HeldFolder::lockName()));
}

/// True while `fd` is still the file at `path`: nobody removed or replaced it.
bool stillThere(int fd, const QByteArray &path)
{
    struct stat open
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

} // namespace

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString HeldFolder::lockName()
{
    return QStringLiteral(".held");
}

bool HeldFolder::create(const std::function<QString()> &makePath)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString path = makePath();
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
            return false;
        const QByteArray lock = lockFile(path);
        // Read and write: an exclusive lock over NFS needs a file open for writing.
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != ENOENT) {
            const int reason = errno;
            QDir(path).removeRecursively();
            errno = reason;
            return false;
        }
        // A launch that looked in between mkdir() and the lock took the folder for a crash's
        // leftover and cleared it: what is left of it is not ours to work in. A file system
        // without locks holds nothing, as before there were holds.
        if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) && stillThere(fd, lock)) {
            m_fd = fd;
            m_path = path;
            return true;
        }
        if (fd >= 0)
            ::close(fd);
        QDir(path).removeRecursively();
    }
    errno = EAGAIN;
    return false;
}

bool HeldFolder::unlessHeld(const QString &path, const std::function<void()> &clear)
{
    // A folder without a lock file is no live process's: its maker died before locking it, or
    // is about to find it gone and make another.
    const int fd = ::open(lockFile(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    clear();
    if (fd >= 0)
        ::close(fd);
    return true;
}

bool HeldFolder::onceFree(const QString &path, const std::function<void()> &waiting, const std::function<void()> &clear,
                          const std::function<bool()> &stopped)
{
    const int fd = ::open(lockFile(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    bool told = false;
    // Asked again and again rather than waited for in one call, so that a quit can end the wait.
    while (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
        if (errno == EINTR)
            continue;
        if (!std::exchange(told, true))
            waiting();
        if (stopped && stopped()) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    clear();
    if (fd >= 0)
        ::close(fd);
    return true;
}
