/*
 * Keeps an XDG autostart entry for one executable and reads its state back from the file on each
 * query instead of remembering it. isEnabled parses only the [Desktop Entry] group, treats an
 * entry switched off by its keys as disabled and compares the first Exec argument with the
 * executable. setEnabled either removes the file or writes the full text from entryText through
 * QSaveFile, and on failure leaves a message for lastError.
 */
#include "Platform/Linux/XdgAutostartLoginItem.h"

#include "Platform/Linux/DesktopExec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The keys of the main group, as written (no locale variants are needed here).
QHash<QString, QString> readMainGroup(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    // A missing or unreadable file gives an empty hash, which isEnabled reads as disabled.
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Every group header resets the flag, so keys in any later group, such as a desktop
            // action, are ignored even when they come after the main group.
            inMain = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line with no '=' or with '=' first (an empty key) is skipped, and a key seen twice
        // keeps its last value because insert replaces it.
        if (inMain && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // Canonical paths follow symbolic links, so a link to the executable still matches; when
    // either file is missing, only the absolute paths are compared as text.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString executable, QString fileName)
    : m_executable(std::move(executable))
    , m_fileName(std::move(fileName))
{
}

QString XdgAutostartLoginItem::entryPath() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/") + m_fileName);
}

QString XdgAutostartLoginItem::entryText(const QString &executable)
{
    // Name, icon and categories are those of the entry `cmake --install` puts in the application menu.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillet\n"
                          "Comment=Dictation that cleans up what you say\n"
                          "Icon=quillet\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "Categories=Utility;Accessibility;\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(DesktopExec::encode({executable}));
}

bool XdgAutostartLoginItem::isEnabled() const
{
    const QHash<QString, QString> keys = readMainGroup(entryPath());
    if (keys.isEmpty())
        return false;
    if (keys.value(QStringLiteral("Hidden")) == QStringLiteral("true")
        || keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false"))
        return false;
    const std::optional<QStringList> exec = DesktopExec::decode(keys.value(QStringLiteral("Exec")));
    // Only the program, which is the first decoded argument, is compared and any further Exec
    // arguments are ignored; an Exec value that does not decode counts as disabled.
    return exec && !exec->isEmpty() && samePath(exec->first(), m_executable);
}

bool XdgAutostartLoginItem::setEnabled(bool enabled)
{
    m_lastError.clear();
    const QString path = entryPath();
    if (!enabled) {
        // Disabling an entry that does not exist counts as success.
        if (QFile::exists(path) && !QFile::remove(path)) {
            m_lastError = QStringLiteral("could not remove ") + path;
            return false;
        }
        return true;
    }
    // mkpath also succeeds when the autostart folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        m_lastError = QStringLiteral("could not create the folder of ") + path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(m_executable).toUtf8()) < 0 || !file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    return true;
}
