// What the user is told when the store could not use the database file: the kept file named in
// the message, and a newer version's file told about once, not at every launch.
#include "App/Base/Settings.h"
#include "Shell/StoreOpenMessage.h"
#include "support/FakeDialogs.h"

#include <QTemporaryDir>
#include <QTest>

using Notice = SessionStore::OpenNotice;

class TestStoreOpenMessage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void aKeptFileIsNamed()
    {
        Settings settings(m_dir.filePath(QStringLiteral("kept.ini")));
        FakeDialogs dialogs;
        const QString kept = QStringLiteral("/home/u/.local/share/Quillet/quillet.sqlite.damaged-2026-12-13T201500Z");
        StoreOpenMessage::tellOnce(Notice{Notice::Kind::keptDamaged, kept, kept + QStringLiteral(":1:2")}, dialogs,
                                   settings);
        const auto told = dialogs.asked(FakeDialogs::Kind::inform);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Damaged history kept as quillet.sqlite.damaged-2026-12-13T201500Z"));
        QVERIFY2(told[0].text.contains(QStringLiteral("“") + kept + QStringLiteral("”")), qPrintable(told[0].text));
    }

    // What the message says of the new history and of the recordings is what happened.
    void whatHappenedIsSaid_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("recordings");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("unsaid");
        const QString folder = QStringLiteral("/home/u/.local/share/Quillet/Recordings");
        const QString again = QStringLiteral("New dictations are saved again.");
        const QString notSaved = QStringLiteral("It could not start a new history in its place (the disk is full), so "
                                                "dictations are still typed, but none is saved until Quillet is "
                                                "started again.");
        const QString beside = QStringLiteral("their recordings are kept beside it, in a folder marked the same way.");
        const QString stay = QStringLiteral("their recordings stay in “") + folder
                             + QStringLiteral("”, where Quillet leaves them while the kept file is there.");
        QTest::newRow("a new history, recordings beside") << true << folder + QStringLiteral(".damaged-x") << true
                                                          << QStringList{again, beside} << QStringList{notSaved, stay};
        QTest::newRow("no new history") << false << QString() << false << QStringList{notSaved}
                                        << QStringList{again, beside, stay};
        QTest::newRow("recordings that could not move")
            << true << folder << false << QStringList{again, stay} << QStringList{beside};
    }

    void whatHappenedIsSaid()
    {
        QFETCH(bool, started);
        QFETCH(QString, recordings);
        QFETCH(bool, moved);
        QFETCH(QStringList, said);
        QFETCH(QStringList, unsaid);
        Settings settings(m_dir.filePath(QStringLiteral("said.ini")));
        FakeDialogs dialogs;
        const QString kept = QStringLiteral("/home/u/.local/share/Quillet/quillet.sqlite.damaged-2026-12-13T201500Z");
        Notice notice{Notice::Kind::keptDamaged, kept, kept + QStringLiteral(":1:2")};
        notice.newHistoryStarted = started;
        notice.whyNoNewHistory = started ? QString() : QStringLiteral("the disk is full");
        notice.recordings = recordings;
        notice.recordingsMoved = moved;
        StoreOpenMessage::tellOnce(notice, dialogs, settings);
        const QString text = dialogs.asked(FakeDialogs::Kind::inform).value(0).text;
        for (const QString &part : said)
            QVERIFY2(text.contains(part), qPrintable(text));
        for (const QString &part : unsaid)
            QVERIFY2(!text.contains(part), qPrintable(text));
    }

    void aNewerVersionsFileIsToldOncePerFile()
    {
        Settings settings(m_dir.filePath(QStringLiteral("newer.ini")));
        FakeDialogs dialogs;
        const QString file = QStringLiteral("/home/u/.local/share/Quillet/quillet.sqlite");
        const Notice notice{Notice::Kind::newerVersion, file, file + QStringLiteral(":1:2")};

        StoreOpenMessage::tellOnce(notice, dialogs, settings);
        StoreOpenMessage::tellOnce(std::nullopt, dialogs, settings);
        QCOMPARE(dialogs.asked(FakeDialogs::Kind::inform).size(), 1);
        const FakeDialogs::Request told = dialogs.asked(FakeDialogs::Kind::inform).constFirst();
        QCOMPARE(told.title, QStringLiteral("Dictations are not being saved"));
        QVERIFY2(told.text.contains(QStringLiteral("“") + file + QStringLiteral("”"))
                     && told.text.contains(QStringLiteral("newer version of Quillet")),
                 qPrintable(told.text));

        // The next launch, over the same file (read from the settings file again): nothing.
        Settings later(m_dir.filePath(QStringLiteral("newer.ini")));
        StoreOpenMessage::tellOnce(notice, dialogs, later);
        QCOMPARE(dialogs.asked(FakeDialogs::Kind::inform).size(), 1);

        // Another newer file in its place (a restore, say) is told about again.
        StoreOpenMessage::tellOnce(Notice{Notice::Kind::newerVersion, file, file + QStringLiteral(":1:3")}, dialogs,
                                   later);
        QCOMPARE(dialogs.asked(FakeDialogs::Kind::inform).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestStoreOpenMessage)
#include "tst_storeopenmessage.moc"
