/*
 * Tests TextInserter over fake key and clipboard backends. It checks which mode a stored setting
 * selects, and how a paste swaps the dictated text onto the clipboard, posts the paste chord and
 * later puts back what the user had. init creates settings in a temporary directory with the
 * insertion mode removed, plus new fakes and an inserter over them, so each test starts in paste
 * mode with an empty clipboard. The restore comes restoreDelayMs after a paste, so tests wait with
 * qWait or QTRY to see the clipboard before and after it.
 */
#include "App/Base/Settings.h"
#include "Insertion/TextInserter.h"
#include "support/FakeInsertionBackends.h"

#include <QTemporaryDir>
#include <QTest>

class TestTextInserter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("insert.ini")));
        // Removing the key makes the "unset" row below test the default mode.
        m_settings->remove(Settings::insertionMode);
        m_clipboard = FakeClipboard();
        m_keys = FakeKeySynthesizer();
        m_inserter = std::make_unique<TextInserter>(&m_keys, &m_clipboard, m_settings.get());
    }

    void modeFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("value"); // "-": never set
        QTest::addColumn<bool>("types");
        // Only the exact lowercase "type" selects typing; "Type", "typing", "Paste" and an unset
        // value all fall back to paste.
        QTest::newRow("unset") << "-" << false;
        QTest::newRow("paste") << "paste" << false;
        QTest::newRow("Paste") << "Paste" << false;
        QTest::newRow("typing") << "typing" << false;
        QTest::newRow("Type") << "Type" << false;
        QTest::newRow("type") << "type" << true;
    }

    void modeFollowsTheSetting()
    {
        QFETCH(QString, value);
        QFETCH(bool, types);
        if (value != QLatin1String("-"))
            m_settings->setString(Settings::insertionMode, value);
        QCOMPARE(toString(m_inserter->mode()), types ? QStringLiteral("type") : QStringLiteral("paste"));
        QVERIFY(m_inserter->insert(QStringLiteral("hello")));
        QCOMPARE(m_keys.typed, types ? QStringList{QStringLiteral("hello")} : QStringList{});
        // A paste posts exactly one chord, and typing posts none.
        QCOMPARE(m_keys.chords, types ? 0 : 1);
    }

    void pasteRestoresTheUsersClipboardLater()
    {
        // An item with two formats checks that the restore brings back every format, not just
        // plain text.
        const ClipboardItem rich{{QStringLiteral("text/plain"), "plain"}, {QStringLiteral("text/html"), "<b>rich</b>"}};
        m_clipboard.items = {rich};
        QVERIFY(m_inserter->insert(QStringLiteral("dictated")));
        QCOMPARE(m_clipboard.plainText(), QStringLiteral("dictated"));
        // Halfway through the delay the dictated text must still be there for the target to fetch.
        QTest::qWait(TextInserter::restoreDelayMs / 2);
        QCOMPARE(m_clipboard.plainText(), QStringLiteral("dictated"));
        QTRY_COMPARE(m_clipboard.items, ClipboardSnapshot{rich});
    }

    void emptyClipboardKeepsTheDictatedText()
    {
        // The clipboard held nothing before the paste, so there is nothing to restore; the
        // dictated text stays and no restore is counted.
        QVERIFY(m_inserter->insert(QStringLiteral("dictated")));
        QTRY_VERIFY(!m_inserter->restorePending());
        QCOMPARE(m_clipboard.plainText(), QStringLiteral("dictated"));
        QCOMPARE(m_clipboard.restores, 0);
    }

    void emptyTextStillPastes()
    {
        m_clipboard.userCopies(QStringLiteral("mine"));
        // Empty text still goes through the clipboard and posts the chord, and "mine" comes back
        // afterwards.
        QVERIFY(m_inserter->insert(QString()));
        QCOMPARE(m_keys.chords, 1);
        QCOMPARE(m_clipboard.plainText(), QString());
        QTRY_COMPARE(m_clipboard.plainText(), QStringLiteral("mine"));
    }

    void failedChordStillRestores()
    {
        // When the chord fails, insert reports false, but the clipboard is still restored.
        m_keys.chordSucceeds = false;
        m_clipboard.userCopies(QStringLiteral("mine"));
        QVERIFY(!m_inserter->insert(QStringLiteral("dictated")));
        QTRY_COMPARE(m_clipboard.plainText(), QStringLiteral("mine"));
    }

    void secondPasteWithinTheDelayKeepsTheUsersClipboard()
    {
        m_clipboard.userCopies(QStringLiteral("mine"));
        QVERIFY(m_inserter->insert(QStringLiteral("first")));
        // The second paste comes while the first one's restore is still pending.
        QTest::qWait(TextInserter::restoreDelayMs / 2);
        QVERIFY(m_inserter->insert(QStringLiteral("second")));
        QCOMPARE(m_clipboard.plainText(), QStringLiteral("second"));
        // The first paste's restore is not due any more: the second paste's target may still fetch.
        QTest::qWait(TextInserter::restoreDelayMs / 2 + 100);
        QCOMPARE(m_clipboard.plainText(), QStringLiteral("second"));
        QTRY_COMPARE(m_clipboard.plainText(), QStringLiteral("mine"));
        // Only one restore happens in total, after the second paste's delay.
        QCOMPARE(m_clipboard.restores, 1);
    }

    void somethingCopiedDuringTheDelayIsKept()
    {
        m_clipboard.userCopies(QStringLiteral("old"));
        QVERIFY(m_inserter->insert(QStringLiteral("dictated")));
        // A copy made during the delay is not overwritten by the restore.
        m_clipboard.userCopies(QStringLiteral("copied meanwhile"));
        QTRY_VERIFY(!m_inserter->restorePending());
        QCOMPARE(m_clipboard.plainText(), QStringLiteral("copied meanwhile"));
        // A later paste saves what the user copied, not the older snapshot.
        QVERIFY(m_inserter->insert(QStringLiteral("again")));
        QTRY_COMPARE(m_clipboard.plainText(), QStringLiteral("copied meanwhile"));
    }

    void typingEmptyTextPostsNothing()
    {
        m_settings->setString(Settings::insertionMode, QStringLiteral("type"));
        QVERIFY(m_inserter->insert(QString()));
        // Typing mode leaves the clipboard untouched, even for empty text.
        QCOMPARE(m_clipboard.writes, 0);
    }

    void withoutBackendsNothingIsClaimed()
    {
        // With null backends, insert reports failure in both paste and type mode.
        TextInserter bare(nullptr, nullptr, m_settings.get());
        QVERIFY(!bare.insert(QStringLiteral("x")));
        m_settings->setString(Settings::insertionMode, QStringLiteral("type"));
        QVERIFY(!bare.insert(QStringLiteral("x")));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    FakeClipboard m_clipboard;
    FakeKeySynthesizer m_keys;
    std::unique_ptr<TextInserter> m_inserter;
};

QTEST_GUILESS_MAIN(TestTextInserter)
#include "tst_textinserter.moc"
