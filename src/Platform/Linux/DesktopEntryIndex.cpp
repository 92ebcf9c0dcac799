/*
 * Indexes the desktop entries under each data folder's applications directory by desktop-file id,
 * and finds icon files in hicolor theme and pixmaps folders. Every lookup first calls
 * ensureLoaded, which rebuilds the whole index once it is 30 seconds old. Entries that are hidden,
 * are not applications or have no name are stored as placeholders with an empty id: they keep
 * later folders from supplying that id, but lookups never return them.
 */
#include "Platform/Linux/DesktopEntryIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Entry files larger than 256 KiB are skipped unread.
constexpr qint64 maxEntryBytes = 256 * 1024;
// How long a built index serves lookups before the next one rebuilds it.
constexpr int reloadAfterSeconds = 30;

// The image suffixes accepted for icons, in the order they are tried when several files share a
// name.
const QStringList imageSuffixes{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};

// The user's data home comes first, then each system folder; an unset or empty variable falls back
// to the usual defaults. removeDuplicates keeps the first occurrence, so a repeated folder keeps
// its earliest rank.
QStringList defaultDataDirs()
{
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    dirs << home;
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    const QStringList parts = system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        // Only absolute folders count; a relative one would depend on where Quillet was started.
        if (QDir::isAbsolutePath(p))
            dirs << p;
    }
    dirs.removeDuplicates();
    return dirs;
}

} // namespace

DesktopEntryIndex::DesktopEntryIndex()
    : m_dataDirs(defaultDataDirs())
{
}

// The given folders are used as given, in their order, without the absolute-path filter.
DesktopEntryIndex::DesktopEntryIndex(const QStringList &dataDirs)
    : m_dataDirs(dataDirs)
{
}

// Accepts 1 to 255 letters, digits and "_", "+", ".", "-", never starting with "." or "-", so no
// "/" and no ".." can pass; \z anchors the true end, so a trailing newline fails.
bool DesktopEntryIndex::isWellFormedId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_+][A-Za-z0-9._+-]{0,254}\\z"));
    return pattern.match(id).hasMatch();
}

void DesktopEntryIndex::ensureLoaded()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With a build at second 0, a lookup at second 29 reuses the index and one at second 30
    // rebuilds it.
    if (m_loadedAt.isValid() && m_loadedAt.secsTo(now) < reloadAfterSeconds)
        return;
    // Clearing first drops entries whose files have gone since the last build.
    m_entries.clear();
    m_loadedAt = now;
    // Earlier folders win, as the desktop's own launcher has it.
    for (const QString &dataDir : std::as_const(m_dataDirs)) {
        const QString base = dataDir + QStringLiteral("/applications");
        QDirIterator it(base, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The id is the path below applications with "/" turned into "-": kde/org.foo.desktop
            // gives kde-org.foo.
            QString id = QDir(base).relativeFilePath(file);
            id.chop(int(sizeof(".desktop")) - 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // The first file seen for an id wins, whether or not it yields a usable entry.
            if (!m_entries.contains(id))
                readEntry(file, id);
        }
    }
}

void DesktopEntryIndex::readEntry(const QString &file, const QString &id)
{
    QFile f(file);
    // A file that is too large or cannot be opened adds nothing, so a later folder can still
    // supply that id.
    if (f.size() > maxEntryBytes || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString language = QLocale().name(); // e.g. de_DE
    const QString shortLanguage = language.section(QLatin1Char('_'), 0, 0);
    Entry e;
    e.id = id;
    QString localizedName;
    QString shortLocalizedName;
    bool inMain = false;
    bool application = false;
    bool hidden = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Any group header switches section, so keys are read only inside [Desktop Entry] and Name
        // keys of other groups are ignored.
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no "=" and lines where "=" comes first, which have an empty key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A repeated key is overwritten, so its last occurrence counts.
        if (key == QLatin1String("Name"))
            e.name = value;
        else if (key == QLatin1String("Name[") + language + QLatin1Char(']'))
            localizedName = value;
        else if (key == QLatin1String("Name[") + shortLanguage + QLatin1Char(']'))
            shortLocalizedName = value;
        else if (key == QLatin1String("Icon"))
            e.icon = value;
        else if (key == QLatin1String("StartupWMClass"))
            e.wmClass = value;
        else if (key == QLatin1String("Type"))
            application = value == QLatin1String("Application");
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    // Name[de_DE] beats Name[de], which beats Name: with locale de_DE, a file with Name=Files and
    // Name[de]=Dateien is named Dateien.
    if (!localizedName.isEmpty())
        e.name = localizedName;
    else if (!shortLocalizedName.isEmpty())
        e.name = shortLocalizedName;
    // A hidden entry is a deleted one; it still shadows the same id in later folders.
    if (hidden || !application || e.name.isEmpty()) {
        // This placeholder has an empty id, which entry and entryForWindowClass treat as absent.
        m_entries.insert(id, Entry{});
        return;
    }
    m_entries.insert(id, e);
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::entry(const QString &id)
{
    // A malformed id is turned away before the index is built or rebuilt.
    if (!isWellFormedId(id))
        return std::nullopt;
    ensureLoaded();
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd() || it->id.isEmpty())
        return std::nullopt;
    return *it;
}

// Tries three rules in turn, each with windowClass before instance: a StartupWMClass equal to the
// key, an id equal to it ignoring case, and an id whose last dot-separated part equals it. Class
// Firefox finds org.mozilla.firefox by the third rule.
std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::entryForWindowClass(const QString &instance,
                                                                               const QString &windowClass)
{
    ensureLoaded();
    QStringList keys;
    for (const QString &k : {windowClass, instance}) {
        if (!k.isEmpty())
            keys << k;
    }
    if (keys.isEmpty())
        return std::nullopt;
    // Sorted ids make the choice the same on every run when several entries match.
    QStringList ids = m_entries.keys();
    ids.sort();
    for (const QString &key : std::as_const(keys)) {
        for (const QString &id : std::as_const(ids)) {
            const Entry &e = m_entries[id];
            // The StartupWMClass comparison is case-sensitive, unlike the two id rules below.
            if (!e.id.isEmpty() && e.wmClass == key)
                return e;
        }
    }
    for (const QString &key : std::as_const(keys)) {
        for (const QString &id : std::as_const(ids)) {
            const Entry &e = m_entries[id];
            if (!e.id.isEmpty() && id.compare(key, Qt::CaseInsensitive) == 0)
                return e;
        }
    }
    for (const QString &key : std::as_const(keys)) {
        for (const QString &id : std::as_const(ids)) {
            const Entry &e = m_entries[id];
            if (!e.id.isEmpty() && id.contains(QLatin1Char('.'))
                && id.section(QLatin1Char('.'), -1).compare(key, Qt::CaseInsensitive) == 0)
                return e;
        }
    }
    return std::nullopt;
}

QString DesktopEntryIndex::iconPath(const QString &icon) const
{
    if (icon.isEmpty())
        return {};
    // An absolute path is taken only when it is an existing png, svg or xpm file, and it is
    // returned canonical.
    if (QDir::isAbsolutePath(icon)) {
        // An entry may name its icon file directly; take it only when it is an image file.
        const QFileInfo info(icon);
        if (info.isFile() && imageSuffixes.contains(info.suffix().toLower()))
            return info.canonicalFilePath();
        return {};
    }
    QString name = icon;
    // A name given with an image suffix loses it (foo.png becomes foo), so that every suffix can
    // be tried.
    for (const QString &suffix : imageSuffixes) {
        if (name.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            name.chop(suffix.size() + 1);
    }
    // The id check keeps the name from reaching outside the icon folders.
    if (!isWellFormedId(name))
        return {};
    static const QStringList sizes{QStringLiteral("scalable"), QStringLiteral("256x256"), QStringLiteral("128x128"),
                                   QStringLiteral("96x96"),    QStringLiteral("64x64"),   QStringLiteral("48x48"),
                                   QStringLiteral("32x32"),    QStringLiteral("24x24"),   QStringLiteral("16x16")};
    // Every folder's hicolor theme is searched before any pixmaps folder; sizes go from scalable
    // down to 16x16, and suffixes in their listed order.
    for (const QString &dataDir : m_dataDirs) {
        for (const QString &size : sizes) {
            for (const QString &suffix : imageSuffixes) {
                const QString path = dataDir + QStringLiteral("/icons/hicolor/") + size + QStringLiteral("/apps/")
                                     + name + QLatin1Char('.') + suffix;
                if (QFileInfo(path).isFile())
                    return path;
            }
        }
    }
    for (const QString &dataDir : m_dataDirs) {
        for (const QString &suffix : imageSuffixes) {
            const QString path = dataDir + QStringLiteral("/pixmaps/") + name + QLatin1Char('.') + suffix;
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    // Empty when no folder has a matching file.
    return {};
}
