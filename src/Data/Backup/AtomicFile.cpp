/*
 * Writes a file whole or not at all. begin makes a private folder beside the destination, the
 * content goes to "file" inside it, and commit makes that file durable and renames it over the
 * destination. The folder is held in a DurableWork::HalfWritten while the object lives, and the
 * destructor removes it with whatever is left inside, whether or not commit ran. write runs the
 * three steps in order and reports the errno of the step that failed.
 */
#include "Data/Backup/AtomicFile.h"

#include "App/Base/DurableFile.h"
#include "Data/Records/RecordId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString partialMark = QStringLiteral(".partial-");
// A file name may take 255 bytes; the mark and the id take 46 of them.
constexpr qsizetype longestNamePart = 160;

} // namespace

AtomicFile::AtomicFile(const QString &destination)
    : m_destination(QFileInfo(destination).absoluteFilePath())
{
}

AtomicFile::~AtomicFile()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

bool AtomicFile::begin()
{
    const QFileInfo target(m_destination);
    QString name = target.fileName();
    // Characters are cut from the end until the encoded name fits in 160 bytes, so a long
    // multibyte name cannot push the folder name past the file-name limit.
    while (QFile::encodeName(name).size() > longestNamePart)
        name.chop(1);
    const QString folder = target.dir().filePath(QLatin1Char('.') + name + partialMark + RecordId::make());
    // With mode 0700 the folder is the user's alone before any content exists, and mkdir fails
    // when the name is already taken.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        m_error = errno;
        return false;
    }
    m_folder = folder;
    // This is created only after the folder exists, so after a failed begin there is no folder to
    // track and the destructor removes nothing.
    m_halfWritten = std::make_unique<DurableWork::HalfWritten>(m_folder);
    return true;
}

QString AtomicFile::path() const
{
    // This is empty until begin succeeds, so commit without begin fails at its open.
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QStringLiteral("file"));
}

bool AtomicFile::commit()
{
    const QByteArray file = QFile::encodeName(path());
    // O_NOFOLLOW refuses a symbolic link placed at the path, so fchmod and fsync act on the
    // written file itself.
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // On disk before it takes the place of the earlier file, or a crash could leave neither.
    if (fd < 0 || ::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) {
        m_error = errno;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    // rename() replaces whatever is at the destination itself, a symbolic link too.
    if (::rename(file.constData(), QFile::encodeName(m_destination).constData()) != 0) {
        m_error = errno;
        return false;
    }
    // Syncing the destination's folder makes the rename itself survive a crash; the now empty
    // working folder goes with the destructor.
    DurableFile::syncFolder(QFileInfo(m_destination).absolutePath());
    return true;
}

bool AtomicFile::write(const QString &destination, const QByteArray &bytes, int *error)
{
    AtomicFile file(destination);
    bool written = file.begin();
    if (written) {
        const int fd = ::open(QFile::encodeName(file.path()).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        written = fd >= 0 && DurableFile::writeAll(fd, bytes);
        if (!written)
            file.m_error = errno;
        // A close failure counts only when writing had succeeded, so an earlier errno is not
        // overwritten.
        if (fd >= 0 && ::close(fd) != 0 && written) {
            file.m_error = errno;
            written = false;
        }
        written = written && file.commit();
    }
    if (error)
        *error = written ? 0 : file.error();
    return written;
}

bool AtomicFile::isFolderName(const QString &name)
{
    // The id must be upper-case hex in 8-4-4-4-12 groups. DotMatchesEverythingOption lets the name
    // part hold any character, line breaks included.
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.partial-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}
