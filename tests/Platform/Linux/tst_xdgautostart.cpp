/*
 * Tests the Exec value codec and the login autostart entry on real files: init points
 * XDG_CONFIG_HOME at a new temporary directory before each case, so XdgAutostartLoginItem writes
 * its entry below it. DesktopExec::encode and decode must round-trip any path, and decode must
 * reject values that are not well formed. The login cases enable, read back, switch off and remove
 * the entry through the file system, and read and keyOf let them inspect the written text.
 */
#include "Platform/Linux/DesktopExec.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable or missing file gives an empty string, which
// installedMenuEntryMatchesTheAutostartEntry checks for.
QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString keyOf(const QString &entry, const QString &key)
{
    // Only the first line starting with the key and "=" counts, so "Name" does not match
    // "Name[de]="; lines are split on line feeds alone.
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    // A missing key gives an empty string, so a key absent from both entries compares equal.
    return {};
}

} // namespace

/// Start at login through a real autostart file under a temporary XDG_CONFIG_HOME.
class TestXdgAutostart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        // Set before each case builds its XdgAutostartLoginItem, so entryPath resolves under this
        // directory.
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    }

    void execQuotesAnyPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("encoded");
        // Each pair of backslashes in a literal here is one backslash in the value: a quote in the
        // path becomes two backslashes and the quote, a backslash becomes four, a percent sign
        // doubles, and dollar and backtick each get two backslashes before them.
        QTest::newRow("plain") << "/usr/bin/quillet"
                               << "\"/usr/bin/quillet\"";
        QTest::newRow("space") << "/opt/my apps/quillet"
                               << "\"/opt/my apps/quillet\"";
        QTest::newRow("percent") << "/opt/100%/quillet"
                                 << "\"/opt/100%%/quillet\"";
        QTest::newRow("quote") << "/opt/say \"hi\"/quillet"
                               << "\"/opt/say \\\\\"hi\\\\\"/quillet\"";
        QTest::newRow("backslash") << "/opt/back\\slash/quillet"
                                   << "\"/opt/back\\\\\\\\slash/quillet\"";
        QTest::newRow("dollar and backtick") << "/opt/$HOME`x`/quillet"
                                             << "\"/opt/\\\\$HOME\\\\`x\\\\`/quillet\"";
    }

    void execQuotesAnyPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, encoded);
        QCOMPARE(DesktopExec::encode({path}), encoded);
        QCOMPARE(DesktopExec::decode(encoded), std::optional<QStringList>(QStringList{path}));
    }

    void execReadsOtherWellFormedValues_data()
    {
        QTest::addColumn<QString>("value");
        // "bad" is a marker row meaning decode must return no value at all.
        QTest::addColumn<QStringList>("arguments"); // empty with "bad": not well formed
        QTest::newRow("field code dropped") << "quillet %U" << QStringList{"quillet"};
        QTest::newRow("two arguments") << "quillet \"--x y\"" << QStringList{"quillet", "--x y"};
        QTest::newRow("unclosed quote") << "\"/usr/bin/quillet" << QStringList{"bad"};
        QTest::newRow("reserved unquoted") << "/opt/my apps/quillet;rm" << QStringList{"bad"};
    }

    void execReadsOtherWellFormedValues()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, arguments);
        const std::optional<QStringList> decoded = DesktopExec::decode(value);
        if (arguments == QStringList{"bad"})
            QVERIFY(!decoded);
        else
            QCOMPARE(decoded, std::optional<QStringList>(arguments));
    }

    void registersReadsBackAndUnregisters_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::newRow("plain") << "/usr/bin/quillet";
        QTest::newRow("with a space") << "/home/someone/My Programs/quillet";
    }

    void registersReadsBackAndUnregisters()
    {
        QFETCH(QString, executable);
        XdgAutostartLoginItem login(executable);
        const QString path = m_config->filePath(QStringLiteral("autostart/quillet.desktop"));
        QCOMPARE(login.entryPath(), path);
        QVERIFY(!login.isEnabled());

        // lastError stays empty on success, so a maintainer can tell a failure message from a
        // stale one.
        QVERIFY(login.setEnabled(true));
        QVERIFY(login.lastError().isEmpty());
        QVERIFY(login.isEnabled());
        const QString entry = read(path);
        QVERIFY(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QCOMPARE(DesktopExec::decode(keyOf(entry, QStringLiteral("Exec"))),
                 std::optional<QStringList>(QStringList{executable}));
        // Written whole through a temporary file: nothing else is left in the folder.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"quillet.desktop"});

        // Another program's entry under our name, or one switched off, is not ours.
        XdgAutostartLoginItem other(QStringLiteral("/usr/bin/other"));
        // Same path but a different executable in Exec, so the existing entry does not count as
        // the other item's.
        QVERIFY(!other.isEnabled());
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        // Appending Hidden=true switches the entry off, and isEnabled must then report false even
        // though the file and its Exec are unchanged.
        file.write("Hidden=true\n");
        file.close();
        QVERIFY(!login.isEnabled());

        QVERIFY(login.setEnabled(true)); // replaces the switched-off entry
        QVERIFY(login.isEnabled());
        QVERIFY(login.setEnabled(false));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!login.isEnabled());
        // Disabling when no file exists still returns true.
        QVERIFY(login.setEnabled(false)); // nothing to remove is no failure
    }

    void aFailedChangeSaysWhy()
    {
        // A file where the autostart folder should be.
        QFile blocker(m_config->filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostartLoginItem login(QStringLiteral("/usr/bin/quillet"));
        QVERIFY(!login.setEnabled(true));
        QVERIFY(!login.lastError().isEmpty());
        QVERIFY(!login.isEnabled());
    }

    void installedMenuEntryMatchesTheAutostartEntry()
    {
        // QUILLET_DESKTOP_ENTRY is a path given at build time.
        const QString installed = read(QStringLiteral(QUILLET_DESKTOP_ENTRY));
        QVERIFY(!installed.isEmpty());
        const QString autostart = XdgAutostartLoginItem::entryText(QStringLiteral("/usr/bin/quillet"));
        // keyOf returns an empty string for a missing key, so a key absent from both texts also
        // passes.
        for (const char *key : {"Type", "Name", "Icon", "Categories", "Terminal", "Comment"})
            QCOMPARE(keyOf(installed, QString::fromLatin1(key)), keyOf(autostart, QString::fromLatin1(key)));
        const std::optional<QStringList> exec = DesktopExec::decode(keyOf(installed, QStringLiteral("Exec")));
        QVERIFY(exec && exec->size() == 1);
        // Only the end of the installed Exec is fixed, since the install prefix can vary.
        QVERIFY(exec->first().endsWith(QStringLiteral("/bin/quillet")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

QTEST_GUILESS_MAIN(TestXdgAutostart)
#include "tst_xdgautostart.moc"
