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
