/*
 * Writes backup archives through libzip and unpacks them under strict rules. `write` adds each
 * entry with a Unix mode in its external attributes and lets `zip_close` read the source files and
 * commit the archive. `extract` works in two passes. The first checks every entry's name, type,
 * containment, length limits and path clashes. Only when all entries pass does the second create
 * folders and files, stopping each file at the size its entry declares. `unpackedSize` adds up the
 * declared sizes so a caller can check for room before unpacking.
 */
#include "Data/Backup/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

QString zipErrorText(int code)
{
    // The text belongs to the error structure, so it is copied into a QString before
    // `zip_error_fini` releases it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

/// Unix file type of an entry when the archive records one (0 when it does not).
mode_t entryType(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return 0;
    if (opsys != ZIP_OPSYS_UNIX)
        return 0;
    // The upper 16 bits hold the Unix mode, and S_IFMT keeps only its file-type bits. A
    // symbolic-link entry therefore yields S_IFLNK, which `extract` refuses.
    return mode_t(attributes >> 16) & S_IFMT;
}

struct Closer
{
    // `zip_discard` closes without writing anything back, which suits the read-only archives held
    // in `unique_ptr`.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

/// Creates every missing folder of `path` below `root` for the user alone; `made` remembers the
/// folders already there, so a hundred thousand recordings do not cost a hundred thousand checks.
bool makeFolders(const QString &root, const QString &path, QSet<QString> &made)
{
    // The recursion stops at the root or at a folder already handled, so each ancestor is created
    // at most once per extraction.
    if (path == root || made.contains(path))
        return true;
    if (!makeFolders(root, QFileInfo(path).path(), made))
        return false;
    // EEXIST is accepted because an earlier entry or the destination may already hold the folder.
    // The check below then rejects a path that is not a real folder, or is a symbolic link.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    made.insert(path);
    return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
}

QString describeError(const QString &what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

ZipArchive::WriteFailure failureOf(zip_error_t *error, bool reading)
{
    // Only errors of system type carry an errno. Zip-level errors report 0.
    const bool system = zip_error_system_type(error) == ZIP_ET_SYS;
    return {system ? zip_error_code_system(error) : 0, reading};
}

/// An entry's name as a log line can hold it: a crafted archive may name one in kilobytes.
QString shortName(const QString &name)
{
    constexpr qsizetype longest = 80;
    if (name.size() <= longest)
        return name;
    // For example, a 200-character name becomes its first 40 characters, an ellipsis, its last 30
    // characters and " (200 characters)".
    return name.left(40) + QStringLiteral("\u2026") + name.right(30)
           + QStringLiteral(" (%1 characters)").arg(name.size());
}

/// What a failed write while unpacking means: a full disk, an archive that cannot be laid out as
/// files (two entries for one path, a name the file system cannot hold), or trouble of the disk.
ZipArchive::ExtractResult failedWrite(int error, int *systemError)
{
    // The system error is passed back whatever category is chosen.
    if (systemError)
        *systemError = error;
    switch (error) {
    case ENOSPC:
    case EDQUOT: return ZipArchive::ExtractResult::noSpace;
    case EEXIST:
    case ENAMETOOLONG:
    case ELOOP:
    case ENOTDIR:
    case EISDIR: return ZipArchive::ExtractResult::unsafeEntry;
    default: return ZipArchive::ExtractResult::writeFailed;
    }
}

/// True when `target` (a path under the destination) fits the file system's limits on names.
bool fitsNameLimits(const QString &target)
{
    // PATH_MAX counts the terminating NUL, hence `>=`. NAME_MAX does not, hence `<=` for each
    // component.
    if (QFile::encodeName(target).size() >= PATH_MAX)
        return false;
    const QStringList parts = target.split(QLatin1Char('/'));
    return std::all_of(parts.cbegin(), parts.cend(),
                       [](const QString &part) { return QFile::encodeName(part).size() <= NAME_MAX; });
}

} // namespace

namespace ZipArchive {

bool isSafeEntryName(const QString &name)
{
    // Empty components and "." pass here. `extract` folds them away with `cleanPath` and then
    // checks that the result stays under the root.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString write(const QString &archivePath, const QList<Entry> &entries, WriteFailure *failure)
{
    int code = 0;
    // ZIP_TRUNCATE discards whatever the file held. Nothing is written until `zip_close`.
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        if (failure)
            *failure = {errno, false};
        return zipErrorText(code);
    }
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        zip_uint32_t mode = 0;
        if (entry.source.isEmpty()) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
            // Recording S_IFDIR lets `extract` recognise the folder even though the name's
            // trailing "/" also marks it.
            mode = S_IFDIR | 0755;
        } else {
            // Length -1 stores the whole file. It is read at `zip_close`, not here.
            zip_source_t *source = zip_source_file(archive, QFile::encodeName(entry.source).constData(), 0, -1);
            if (source) {
                // ZIP_FL_OVERWRITE makes a second entry of the same name replace the first instead
                // of failing.
                index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
                // libzip takes ownership of a source only when the add succeeds, so the source is
                // freed here when it fails.
                if (index < 0)
                    zip_source_free(source);
            }
            mode = S_IFREG | 0644;
        }
        if (index < 0) {
            const QString error = QString::fromUtf8(zip_strerror(archive));
            if (failure)
                *failure = failureOf(zip_get_error(archive), true);
            zip_discard(archive);
            return error;
        }
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    // The files are read now; libzip writes a temporary file and renames it over the archive.
    if (zip_close(archive) != 0) {
        const QString error = QString::fromUtf8(zip_strerror(archive));
        if (failure) {
            // A read or open error at commit means an entry's source file failed rather than the
            // archive itself.
            const int kind = zip_error_code_zip(zip_get_error(archive));
            *failure = failureOf(zip_get_error(archive), kind == ZIP_ER_READ || kind == ZIP_ER_OPEN);
        }
        zip_discard(archive);
        return error;
    }
    return {};
}

ExtractResult extract(const QString &archivePath, const QString &destination, QString *error, int *systemError)
{
    int code = 0;
    std::unique_ptr<zip_t, Closer> archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        if (error)
            *error = zipErrorText(code);
        return ExtractResult::cannotOpen;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // The root is made absolute and cleaned so the prefix test below compares normalised paths.
    const QString root = QDir::cleanPath(QDir(destination).absolutePath());
    struct Planned
    {
        zip_uint64_t index;
        QString name;
        QString target;
        bool folder;
    };
    QList<Planned> plan;
    const auto refuse = [error](const QString &why, const QString &name) {
        if (error)
            *error = why + QLatin1Char(' ') + shortName(name);
        return ExtractResult::unsafeEntry;
    };
    // Look at every entry before writing any, so a refused archive leaves nothing behind.
    QSet<QString> files;
    QSet<QString> folders;
    for (zip_int64_t i = 0; i < count; ++i) {
        // A name libzip cannot give becomes empty, and `isSafeEntryName` refuses it.
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const mode_t type = entryType(archive.get(), zip_uint64_t(i));
        // An entry with no Unix attributes has type 0 and counts as a regular file unless its name
        // ends in "/".
        const bool folder = name.endsWith(QLatin1Char('/')) || type == S_IFDIR;
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
        // Requiring `root + "/"` as a prefix also refuses a name such as "./" that cleans to the
        // root itself.
        if (!isSafeEntryName(name) || (type != 0 && type != S_IFREG && type != S_IFDIR)
            || !target.startsWith(root + QLatin1Char('/')))
            return refuse(QStringLiteral("unsafe entry"), name);
        if (!fitsNameLimits(target))
            return refuse(QStringLiteral("name too long for the file system,"), name);
        // One path, one entry: a second file there, or a file where a folder must be, would
        // otherwise fail halfway through the unpacking.
        if (files.contains(target) || (folder ? files : folders).contains(target))
            return refuse(QStringLiteral("duplicate entry"), name);
        (folder ? folders : files).insert(target);
        // Each ancestor below the root is recorded as a folder. A later file "a" after the file
        // "a/b" is then refused, and so is "a/b" when "a" is already a file.
        for (QString parent = QFileInfo(target).path(); parent.size() > root.size();
             parent = QFileInfo(parent).path()) {
            if (files.contains(parent))
                return refuse(QStringLiteral("duplicate entry"), name);
            folders.insert(parent);
        }
        plan.append({zip_uint64_t(i), name, target, folder});
    }
    QSet<QString> made;
    // This second pass is the first to touch the disk.
    for (const Planned &entry : std::as_const(plan)) {
        const QString folder = entry.folder ? entry.target : QFileInfo(entry.target).path();
        if (!makeFolders(root, folder, made)) {
            const int reason = errno;
            if (error)
                *error = describeError(QStringLiteral("cannot create the folder of ") + shortName(entry.name), reason);
            return failedWrite(reason, systemError);
        }
        if (entry.folder)
            continue;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The stat comes first so that the declared size is known before any byte is read.
        zip_file_t *in = zip_stat_index(archive.get(), entry.index, 0, &stat) == 0
                             ? zip_fopen_index(archive.get(), entry.index, 0)
                             : nullptr;
        if (!in) {
            if (error)
                *error = QString::fromUtf8(zip_strerror(archive.get()));
            return ExtractResult::cannotOpen;
        }
        // O_EXCL turns an existing file into EEXIST and O_NOFOLLOW turns a final link into ELOOP.
        // `failedWrite` maps both to unsafeEntry.
        const int out = ::open(QFile::encodeName(entry.target).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0) {
            const int reason = errno;
            if (error)
                *error = describeError(QStringLiteral("cannot write ") + shortName(entry.name), reason);
            zip_fclose(in);
            return failedWrite(reason, systemError);
        }
        // Without a declared size no cap applies.
        const bool sized = (stat.valid & ZIP_STAT_SIZE) != 0;
        char buffer[64 * 1024];
        zip_int64_t read = 0;
        zip_uint64_t total = 0;
        bool damaged = false;
        int writeError = 0;
        while ((read = zip_fread(in, buffer, sizeof buffer)) > 0) {
            total += zip_uint64_t(read);
            // For example, an entry declaring 100 bytes whose first read returns 64 KiB is stopped
            // before that chunk is written.
            if (sized && total > stat.size) {
                damaged = true; // more than it declared: a bomb, or a lie about its size
                break;
            }
            for (zip_int64_t done = 0; done < read;) {
                const ssize_t n = ::write(out, buffer + done, size_t(read - done));
                // An interrupted write is retried. A write that reports 0 bytes is treated as a
                // full disk.
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    writeError = n < 0 ? errno : ENOSPC;
                    break;
                }
                done += n;
            }
            if (writeError)
                break;
        }
        zip_fclose(in);
        // Closing can surface a delayed write error. It is kept only when no earlier error was
        // recorded.
        if (::close(out) != 0 && !writeError)
            writeError = errno;
        // A write failure takes precedence over a damaged entry.
        if (writeError) {
            if (error)
                *error = describeError(QStringLiteral("cannot write ") + shortName(entry.name), writeError);
            return failedWrite(writeError, systemError);
        }
        // A negative read means libzip could not inflate the entry.
        if (read < 0 || damaged) {
            if (error)
                *error = QStringLiteral("damaged entry ") + shortName(entry.name);
            return ExtractResult::cannotOpen;
        }
    }
    return ExtractResult::ok;
}

qint64 unpackedSize(const QString &archivePath, QString *error)
{
    int code = 0;
    std::unique_ptr<zip_t, Closer> archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        if (error)
            *error = zipErrorText(code);
        return -1;
    }
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Entries without a declared size add 0. Each size is capped at half the maximum, so
        // adding it to a total that is still at most half the maximum cannot overflow.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            total += qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(std::numeric_limits<qint64>::max() / 2)));
        // The result saturates at half the maximum.
        if (total < 0 || total > std::numeric_limits<qint64>::max() / 2)
            return std::numeric_limits<qint64>::max() / 2;
    }
    return total;
}

} // namespace ZipArchive
