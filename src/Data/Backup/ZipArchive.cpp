#include "Data/Backup/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <sys/stat.h>
#include <zip.h>

namespace {

QString zipErrorText(int code)
{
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
    return mode_t(attributes >> 16) & S_IFMT;
}

struct Closer
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

} // namespace

namespace ZipArchive {

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString write(const QString &archivePath, const QList<Entry> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return zipErrorText(code);
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        zip_uint32_t mode = 0;
        if (entry.source.isEmpty()) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
            mode = S_IFDIR | 0755;
        } else {
            zip_source_t *source = zip_source_file(archive, QFile::encodeName(entry.source).constData(), 0, -1);
            if (source) {
                index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
                if (index < 0)
                    zip_source_free(source);
            }
            mode = S_IFREG | 0644;
        }
        if (index < 0) {
            const QString error = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            return error;
        }
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    // The files are read now; libzip writes a temporary file and renames it over the archive.
    if (zip_close(archive) != 0) {
        const QString error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return error;
    }
    return {};
}

ExtractResult extract(const QString &archivePath, const QString &destination, QString *error)
{
    int code = 0;
    std::unique_ptr<zip_t, Closer> archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        if (error)
            *error = zipErrorText(code);
        return ExtractResult::cannotOpen;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    const QString root = QDir::cleanPath(QDir(destination).absolutePath());
    struct Planned
    {
        zip_uint64_t index;
        QString target;
        bool folder;
    };
    QList<Planned> plan;
    // Look at every entry before writing any, so a refused archive leaves nothing behind.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const mode_t type = entryType(archive.get(), zip_uint64_t(i));
        const bool folder = name.endsWith(QLatin1Char('/')) || type == S_IFDIR;
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (!isSafeEntryName(name) || (type != 0 && type != S_IFREG && type != S_IFDIR)
            || !target.startsWith(root + QLatin1Char('/'))) {
            if (error)
                *error = QStringLiteral("unsafe entry ") + name;
            return ExtractResult::unsafeEntry;
        }
        plan.append({zip_uint64_t(i), target, folder});
    }
    for (const Planned &entry : std::as_const(plan)) {
        const QString folder = entry.folder ? entry.target : QFileInfo(entry.target).absolutePath();
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("cannot create ") + folder;
            return ExtractResult::writeFailed;
        }
        if (entry.folder)
            continue;
        zip_file_t *in = zip_fopen_index(archive.get(), entry.index, 0);
        QFile out(entry.target);
        if (!in || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (in)
                zip_fclose(in);
            if (error)
                *error = in ? out.errorString() : QString::fromUtf8(zip_strerror(archive.get()));
            return in ? ExtractResult::writeFailed : ExtractResult::cannotOpen;
        }
        char buffer[64 * 1024];
        zip_int64_t read = 0;
        bool ok = true;
        while ((read = zip_fread(in, buffer, sizeof buffer)) > 0) {
            if (out.write(buffer, read) != read) {
                ok = false;
                break;
            }
        }
        zip_fclose(in);
        if (read < 0 || !ok) {
            if (error)
                *error = read < 0 ? QStringLiteral("damaged entry ") + entry.target : out.errorString();
            return read < 0 ? ExtractResult::cannotOpen : ExtractResult::writeFailed;
        }
    }
    return ExtractResult::ok;
}

} // namespace ZipArchive
