#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The desktop entries (*.desktop) of the installed applications, indexed by desktop-file id, and
/// their icons in the icon theme folders.
///
/// Names that come from other programs (window classes, an entry's Icon key, stored identifiers) are
/// only ever looked up in the index or checked with `isWellFormedId` before they are put into a path.
class DesktopEntryIndex
{
public:
    struct Entry
    {
        QString id;      ///< file name without ".desktop", sub-folders joined with "-"
        QString name;    ///< Name, localized when the entry offers the user's language
        QString icon;    ///< the Icon key as written
        QString wmClass; ///< StartupWMClass
    };

    /// Searches `$XDG_DATA_HOME` and `$XDG_DATA_DIRS` (each with "applications" and "icons" under it).
    DesktopEntryIndex();
    /// Searches exactly these data folders (tests).
    explicit DesktopEntryIndex(const QStringList &dataDirs);

    /// True for text usable as a file name stem: 1-255 characters of letters, digits, ".", "_",
    /// "-" and "+", not starting with "." or "-".
    static bool isWellFormedId(const QString &id);

    /// The entry with this id (nothing for an id that is not well formed).
    std::optional<Entry> entry(const QString &id);
    /// The entry for a window of class `windowClass` and instance `instance`: first by
    /// StartupWMClass, then by an id equal to either (ignoring case), then by an id whose last
    /// dotted part equals either.
    std::optional<Entry> entryForWindowClass(const QString &instance, const QString &windowClass);
    /// An existing image file for an icon name or absolute path; empty when there is none.
    QString iconPath(const QString &icon) const;

    /// Forgets the index, so the next lookup reads the folders again.
    void invalidate() { m_loadedAt = {}; }

private:
    void ensureLoaded();
    void readEntry(const QString &file, const QString &id);

    QStringList m_dataDirs;
    QHash<QString, Entry> m_entries; // by id
    QDateTime m_loadedAt;
};
