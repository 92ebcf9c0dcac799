// The per-application rules' GUI-thread list over a real database.

#include "Data/Store/AppRuleStore.h"
#include "Data/Store/SessionStore.h"
#include "support/LogCapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

class TestAppRuleStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // A fresh database for each test, in its own numbered file in the temporary folder.
    std::unique_ptr<SessionStore> m_db;
    int m_files = 0;

    // The application names in the store's order.
    static QStringList names(const QList<AppRule> &rules)
    {
        QStringList out;
        for (const AppRule &r : rules)
            out << r.appName;
        return out;
    }

private Q_SLOTS:
    // ++m_files gives 1.sqlite, 2.sqlite and so on, so no two tests share a database.
    void init() { m_db = std::make_unique<SessionStore>(m_dir.filePath(QString::number(++m_files) + ".sqlite")); }
    // Closes the database before the next init opens another.
    void cleanup() { m_db.reset(); }

    void addingAndLookingUp()
    {
        AppRuleStore store(m_db.get());
        QSignalSpy changed(&store, &AppRuleStore::rulesChanged);
        LogCapture log;
        store.add("org.gnome.TextEditor", "Text Editor");
        store.add("", "Nameless");
        store.add("slack", "slack");
        store.add("com.slack.Slack", "Slack");
        // Every add that stores a row emits once, including the one with an empty bundle id.
        QCOMPARE(changed.count(), 4);
        // The in-memory list matches the database.
        QCOMPARE(store.rules(), m_db->fetchAppRules());
        // Ordered with "Nameless" first and "Text Editor" last; "slack" and "Slack" are compared
        // as a set, so either order passes.
        QCOMPARE(names(store.rules()).mid(0, 1), QStringList{"Nameless"});
        QCOMPARE(QSet<QString>({store.rules()[1].appName, store.rules()[2].appName}),
                 QSet<QString>({"slack", "Slack"}));
        QCOMPARE(store.rules()[3].appName, QStringLiteral("Text Editor"));

        const AppRule editor = *store.rule(QStringLiteral("org.gnome.TextEditor"));
        QCOMPARE(editor.appName, QStringLiteral("Text Editor"));
        QCOMPARE(editor.cleanupOverride, std::nullopt);
        QCOMPARE(editor.languageOverride, std::nullopt);
        QCOMPARE(editor.styleOverride, std::nullopt);
        // Generated ids are upper case.
        QCOMPARE(editor.id, editor.id.toUpper());
        QCOMPARE(store.rule(QStringLiteral("org.gnome.texteditor")), std::nullopt); // exact case
        QCOMPARE(store.rule(std::nullopt), std::nullopt);                           // even with a rule for ""
        QCOMPARE(store.rule(QString())->appName, QStringLiteral("Nameless"));

        // An application that already has a rule: nothing at all.
        changed.clear();
        store.add("org.gnome.TextEditor", "Another Editor");
        QCOMPARE(changed.count(), 0);
        // No row added and no log line: a duplicate is not treated as an error.
        QCOMPARE(m_db->fetchAppRules().size(), 4);
        QVERIFY(log.lines().isEmpty());
    }

    void savingAndRemoving()
    {
        AppRuleStore store(m_db.get());
        store.add("org.mail", "Mail");
        store.add("org.zoom", "Zoom");
        AppRule mail = *store.rule(QStringLiteral("org.mail"));
        // Every override gets a non-default value, so the save round trip checks each one.
        mail.cleanupOverride = false;
        mail.languageOverride = "de-DE";
        mail.styleOverride = "formal";
        store.save(mail);
        QCOMPARE(*store.rule(QStringLiteral("org.mail")), mail);

        store.remove(mail);
        QCOMPARE(names(store.rules()), QStringList{"Zoom"});
        store.save(mail); // removed meanwhile: stored again as a new row
        QCOMPARE(names(store.rules()), QStringList({"Mail", "Zoom"}));

        LogCapture log;
        AppRule clash = mail;
        // A new id with the same bundle id as mail, so the unique constraint on appRules.bundleId
        // rejects the insert.
        clash.id = "9F0B5D6E-0000-4000-8000-000000000001";
        clash.appName = "Other Mail";
        store.save(clash);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("appRules: save failed, ") && lines[0].contains("appRules.bundleId"),
                 qPrintable(lines[0]));
        // After the failure the list still matches the database, and org.mail keeps mail's id.
        QCOMPARE(store.rules(), m_db->fetchAppRules());
        QCOMPARE(store.rule(QStringLiteral("org.mail"))->id, mail.id);
    }

    void aFailedRemovalIsLogged()
    {
        AppRuleStore store(m_db.get());
        store.add("org.mail", "Mail");
        m_db->withConnection([](SQLite::Database &db) {
            // A trigger that aborts every delete on appRules, so remove fails in the database.
            db.exec("CREATE TRIGGER refuse BEFORE DELETE ON appRules BEGIN SELECT RAISE(ABORT, 'refused'); END");
        });
        QSignalSpy changed(&store, &AppRuleStore::rulesChanged);
        LogCapture log;
        store.remove(store.rules().first());
        // rulesChanged still fires on the failed removal, and the rule stays in the list.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store.rules().size(), 1);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("appRules: delete failed, ") && lines[0].contains("refused"),
                 qPrintable(lines[0]));
    }

    void withoutADatabase()
    {
        // Without a database, each call still emits rulesChanged, the list stays empty and nothing
        // is logged.
        AppRuleStore store(nullptr);
        QSignalSpy changed(&store, &AppRuleStore::rulesChanged);
        LogCapture log;
        store.add("org.mail", "Mail");
        store.save(AppRule{"1", "org.zoom", "Zoom", true, {}, QDateTime::currentDateTimeUtc(), {}});
        store.remove(AppRule{"1", "org.zoom", "Zoom", true, {}, QDateTime::currentDateTimeUtc(), {}});
        QCOMPARE(changed.count(), 3);
        QVERIFY(store.rules().isEmpty());
        QCOMPARE(store.rule(QStringLiteral("org.mail")), std::nullopt);
        QVERIFY(log.lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppRuleStore)
#include "tst_apprulestore.moc"
