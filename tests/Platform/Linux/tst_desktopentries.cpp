/*
 * Checks the desktop-entry index and the X11 catalog against a temporary XDG data folder that
 * initTestCase fills once: application entries, a hidden entry, a Link entry and icons under
 * hicolor and pixmaps. Data-driven rows drive each check: id validation, resolving a window's
 * instance and class to an entry, lookup of stored ids, locale-specific names and cutting of
 * client-supplied text. Each index and catalog is given m_data.path() as its only data folder.
 * Rows that name paths outside the application and icon folders expect empty results.
 */
#include "Platform/Linux/DesktopEntryIndex.h"
#include "Platform/Linux/X11AppCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Parent folders are created first because rows write into applications/vendor and deep icon-theme
// paths that do not exist yet; a failed open is recorded by QVERIFY but returns only from this
// helper, so the calling slot goes on.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

/// Windows resolve to installed applications; text from other programs never picks a file by itself.
class TestDesktopEntries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every slot, so all tests share these files; the slots only read them.
    void initTestCase()
    {
        const QString apps = m_data.path() + QStringLiteral("/applications");
        // The Name[de] key is what localizedNameWins expects to win under a German default locale.
        write(apps + QStringLiteral("/org.example.Editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Example Editor\nName[de]=Beispiel\nIcon=org.example.Editor\n");
        // StartupWMClass lets the class Browser-bin reach this entry although the file is named
        // browser; the Desktop Action group that follows has its own Name, and the expected name
        // Browser shows it must not replace the entry's.
        write(apps + QStringLiteral("/browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Browser\nIcon=browser\nStartupWMClass=Browser-bin\n"
              "[Desktop Action new]\nName=New Window\n");
        // The nested file is expected back under the id vendor-tool, the sub-folder joined to the
        // base name by a dash; it has no Icon key, so its row expects no icon.
        write(apps + QStringLiteral("/vendor/tool.desktop"), "[Desktop Entry]\nType=Application\nName=Vendor Tool\n");
        // Hidden=true makes the row for class Gone fall back to the bare class, as if no entry
        // existed.
        write(apps + QStringLiteral("/gone.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
        // Type=Link is not an application, so its row also falls back to the class.
        write(apps + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nName=A link\n");
        // Matches Icon=org.example.Editor in the 48x48 size, which both editor rows expect.
        write(m_data.path() + QStringLiteral("/icons/hicolor/48x48/apps/org.example.Editor.png"), "png");
        write(m_data.path() + QStringLiteral("/icons/hicolor/scalable/apps/browser.svg"), "<svg/>");
        // No desktop entry names this icon; the no-entry row expects it found under the lowercase
        // name plainclass.
        write(m_data.path() + QStringLiteral("/pixmaps/plainclass.xpm"), "xpm");
        // A file an attacker would like us to read as an icon.
        write(m_data.path() + QStringLiteral("/secret.png"), "secret");
    }

    // Rejected shapes cover empty, dot-leading, dash-leading, path separators, whitespace, control
    // characters and length; only the three accepted rows show what a plain id may contain.
    void wellFormedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("ok");
        QTest::newRow("reverse domain") << "org.gnome.Nautilus" << true;
        QTest::newRow("plain") << "firefox-esr" << true;
        QTest::newRow("plus") << "g++" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("hidden") << ".bashrc" << false;
        QTest::newRow("option-like") << "-rf" << false;
        QTest::newRow("slash") << "../../secret" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("space") << "My App" << false;
        QTest::newRow("newline") << "app\nx" << false;
        QTest::newRow("trailing newline") << "firefox\n" << false;
        // 256 characters is rejected; the rows leave the exact longest accepted length open.
        QTest::newRow("too long") << QString(256, QLatin1Char('a')) << false;
    }

    // The check is static and touches no files, so it needs none of initTestCase's setup.
    void wellFormedIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, ok);
        QCOMPARE(DesktopEntryIndex::isWellFormedId(id), ok);
    }

    // Each row gives a window's instance and class, then the expected id, name and the ending of
    // the icon path, where an empty suffix means no icon at all.
    void windowsResolveToEntries_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("bundleId"); // "-": absent
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("iconSuffix");
        // The class matches the StartupWMClass key exactly, and the id reported is the file's base
        // name browser, not the class.
        QTest::newRow("by StartupWMClass") << "browser-bin"
                                           << "Browser-bin"
                                           << "browser"
                                           << "Browser"
                                           << "scalable/apps/browser.svg";
        // An upper-cased class still reaches org.example.Editor, but the id keeps the file's own
        // spelling.
        QTest::newRow("by id ignoring case") << "x"
                                             << "ORG.EXAMPLE.EDITOR"
                                             << "org.example.Editor"
                                             << "Example Editor"
                                             << "48x48/apps/org.example.Editor.png";
        // Editor matches only the last dotted part of org.example.Editor; no file is named Editor.
        QTest::newRow("by last dotted part") << "editor"
                                             << "Editor"
                                             << "org.example.Editor"
                                             << "Example Editor"
                                             << "48x48/apps/org.example.Editor.png";
        QTest::newRow("sub-folder id") << "tool"
                                       << "vendor-tool"
                                       << "vendor-tool"
                                       << "Vendor Tool"
                                       << "";
        // With no entry the class itself becomes both id and name, while the icon is still looked
        // up in pixmaps.
        QTest::newRow("no entry: the class") << "plainclass"
                                             << "PlainClass"
                                             << "PlainClass"
                                             << "PlainClass"
                                             << "pixmaps/plainclass.xpm";
        QTest::newRow("hidden entry is gone") << "gone"
                                              << "Gone"
                                              << "Gone"
                                              << "Gone"
                                              << "";
        QTest::newRow("not an application") << "link"
                                            << "link"
                                            << "link"
                                            << "link"
                                            << "";
        // A class with path separators comes back unchanged as id and name but must not lead to
        // any icon file.
        QTest::newRow("hostile class") << "x"
                                       << "../secret"
                                       << "../secret"
                                       << "../secret"
                                       << "";
        // Even an absolute path to an existing file in the data folder gives no icon when it
        // arrives as a class.
        QTest::newRow("absolute class") << "x" << m_data.path() + QStringLiteral("/secret")
                                        << m_data.path() + QStringLiteral("/secret")
                                        << m_data.path() + QStringLiteral("/secret") << "";
        // Empty instance and class give no id at all, not an empty one, and an empty name.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "-"
                                 << ""
                                 << "";
    }

    void windowsResolveToEntries()
    {
        QFETCH(QString, instance);
        QFETCH(QString, windowClass);
        QFETCH(QString, bundleId);
        QFETCH(QString, name);
        QFETCH(QString, iconSuffix);
        X11AppCatalog catalog({m_data.path()});
        const AppIdentity app = catalog.resolve(instance, windowClass, 0);
        // The sentinel "-" maps to nullopt so a QString column can still express an absent id.
        QCOMPARE(app.bundleId, bundleId == QLatin1String("-") ? std::nullopt : std::optional<QString>(bundleId));
        QCOMPARE(app.name.value_or(QString()), name);
        // Only the ending is compared because the path starts with the temporary folder; QVERIFY2
        // prints the actual path on failure.
        if (iconSuffix.isEmpty())
            QVERIFY2(app.iconPath.isEmpty(), qPrintable(app.iconPath));
        else
            QVERIFY2(app.iconPath.endsWith(iconSuffix), qPrintable(app.iconPath));
    }

    // application() takes an id stored earlier; Browser-bin still reaches the browser entry
    // through its StartupWMClass.
    void storedIdentifiersAreCheckedBeforeLookup()
    {
        X11AppCatalog catalog({m_data.path()});
        QCOMPARE(catalog.application(QStringLiteral("org.example.Editor")).name,
                 std::optional<QString>(QStringLiteral("Example Editor")));
        QCOMPARE(catalog.application(QStringLiteral("Browser-bin")).name,
                 std::optional<QString>(QStringLiteral("Browser")));
        QVERIFY(catalog.application(QStringLiteral("../secret")).iconPath.isEmpty());
        QVERIFY(catalog.application(QStringLiteral("unknown.app")).iconPath.isEmpty());
        DesktopEntryIndex index({m_data.path()});
        // A relative path inside the data folder is not accepted as an entry id, even though it
        // names a real file.
        QVERIFY(!index.entry(QStringLiteral("../applications/browser")));
        // An icon named by absolute path must be an image file; a named icon never leaves the
        // icon folders.
        QVERIFY(index.iconPath(m_data.path() + QStringLiteral("/secret.png")).endsWith(QLatin1String("secret.png")));
        // An absolute path to a file that is no image gives no icon, unlike the secret.png check
        // above.
        QVERIFY(index.iconPath(m_data.path() + QStringLiteral("/applications/browser.desktop")).isEmpty());
        QVERIFY(index.iconPath(QStringLiteral("../../secret")).isEmpty());
    }

    // The default locale is set before the index is built so the German name is the one read.
    void localizedNameWins()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        DesktopEntryIndex index({m_data.path()});
        const auto entry = index.entry(QStringLiteral("org.example.Editor"));
        // The locale is put back before any check, so a failing QVERIFY cannot leave German as
        // default for later slots.
        QLocale::setDefault(QLocale::c());
        QVERIFY(entry);
        QCOMPARE(entry->name, QStringLiteral("Beispiel"));
    }

    // Window titles and classes are cut at their limit between two characters as the user sees them.
    void clientTextIsCutBetweenCharacters_data()
    {
        // The limit counts UTF-16 units: abc plus the two-unit emoji makes 5 and fits, while abcd
        // plus it makes 6 and the emoji is dropped whole.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("within the limit") << QByteArray("abc") << 5 << QStringLiteral("abc");
        QTest::newRow("plain text over it") << QByteArray("abcdefg") << 5 << QStringLiteral("abcde");
        QTest::newRow("emoji across the cut") << QStringLiteral("abcd😀e").toUtf8() << 5 << QStringLiteral("abcd");
        QTest::newRow("emoji ending at the cut") << QStringLiteral("abc😀e").toUtf8() << 5 << QStringLiteral("abc😀");
        // The flag is two regional indicators of two units each, so ab plus it makes 6 over 5 and
        // the flag goes whole rather than split between its halves.
        QTest::newRow("flag across the cut") << QStringLiteral("ab🇫🇷x").toUtf8() << 5 << QStringLiteral("ab");
        // The expected abcd shows this é takes more than one unit and is dropped whole instead of
        // losing only its accent.
        QTest::newRow("accent across the cut") << QStringLiteral("abcdéf").toUtf8() << 5 << QStringLiteral("abcd");
        // When one character alone exceeds the limit, the expectation keeps a shorter prefix of
        // its marks rather than nothing.
        QTest::newRow("one character longer than the limit")
            << QStringLiteral("é́́́́́").toUtf8() << 5 << QStringLiteral("é́́́");
        // The limit of 64 is never reached; the incomplete four-byte sequence at the end is
        // dropped, not turned into a replacement character.
        QTest::newRow("unfinished UTF-8 at the end")
            << QByteArray("Inbox \xF0\x9F\x98") << 64 << QStringLiteral("Inbox ");
        // Tab, newline and DEL are removed outright, so the letters close up to abc.
        QTest::newRow("control characters") << QByteArray("a\tb\nc\x7f") << 64 << QStringLiteral("abc");
    }

    void clientTextIsCutBetweenCharacters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(X11AppCatalog::clientText(bytes, limit), expected);
    }

private:
    // Lives as long as the test object, so every slot sees the files; the folder is deleted when
    // the object is destroyed.
    QTemporaryDir m_data;
};

// Only a core application is created, so these checks need no display.
QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
