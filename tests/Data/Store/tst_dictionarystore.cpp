// The personal dictionary's GUI-thread list over a real database.

#include "Data/Store/DictionaryStore.h"
#include "Data/Store/SessionStore.h"
#include "support/LogCapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using Suggestions = QList<DictionaryStore::Suggestion>;
// Registers the optional replacement with Qt's meta-type system so that QTest::addColumn and
// QFETCH can carry it as a data column.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestDictionaryStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // A fresh store for each test function: init opens it on a new file, and cleanup destroys it.
    std::unique_ptr<SessionStore> m_db;
    // Numbers each test's database file. The counter is never reset, so no test reads rows left by
    // an earlier one.
    int m_files = 0;

    // The raw text is passed in two positions of the session. The static clock also names each
    // session, so ids and timestamps keep rising across calls and tests, and every call's
    // dictations are newer than all before it.
    void dictate(const QStringList &rawTexts)
    {
        // Oldest first, one second apart, so the list order is the newest order reversed.
        static int clock = 0;
        for (const QString &raw : rawTexts) {
            // For example, the third text ever dictated is stamped 2026-01-01 00:00:03 UTC, with
            // id "3".
            const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(++clock);
            m_db->save(DictationSession{QString::number(clock),
                                        at,
                                        {},
                                        {},
                                        {},
                                        raw,
                                        raw,
                                        false,
                                        0,
                                        1000,
                                        1,
                                        60,
                                        "en_US",
                                        true,
                                        "apple",
                                        {},
                                        false});
        }
    }

private Q_SLOTS:
    // The temporary directory lives as long as the test object, so the files are 1.sqlite,
    // 2.sqlite, and so on, side by side.
    void init() { m_db = std::make_unique<SessionStore>(m_dir.filePath(QString::number(++m_files) + ".sqlite")); }
    // Closing the store here means the next init never shares a connection with the previous test.
    void cleanup() { m_db.reset(); }

    void addingAnEntry_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<std::optional<QString>>("replacement");
        // An empty list means nothing may be stored. Otherwise it holds the trimmed term and the
        // trimmed replacement, with "-" for an absent one (see value_or below).
        QTest::addColumn<QStringList>("stored"); // term, then replacement or "-"
        QTest::addColumn<bool>("vocabulary");
        // A term of only whitespace is dropped even when it has a replacement.
        QTest::newRow("blank term") << "  \n\t " << std::optional<QString>("x") << QStringList{} << false;
        QTest::newRow("vocabulary word") << " Quillet\n"
                                         << std::optional<QString>() << QStringList{"Quillet", "-"} << true;
        // A replacement of only spaces is stored as absent, which makes the entry a vocabulary
        // word.
        QTest::newRow("blank replacement")
            << "  K8s " << std::optional<QString>("   ") << QStringList{"K8s", "-"} << true;
        // Trimming also removes the newline from the replacement.
        QTest::newRow("correction") << " teh " << std::optional<QString>(" the\n") << QStringList{"teh", "the"}
                                    << false;
    }

    void addingAnEntry()
    {
        QFETCH(QString, term);
        QFETCH(std::optional<QString>, replacement);
        QFETCH(QStringList, stored);
        QFETCH(bool, vocabulary);
        DictionaryStore dictionary(m_db.get());
        QSignalSpy changed(&dictionary, &DictionaryStore::termsChanged);
        LogCapture log;

        dictionary.add(term, replacement);

        // A rejected add must leave no trace: no row, no signal and no log line.
        if (stored.isEmpty()) {
            QVERIFY(dictionary.terms().isEmpty());
            QCOMPARE(changed.count(), 0);
            QVERIFY(log.lines().isEmpty());
            return;
        }
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dictionary.terms().size(), 1);
        const DictionaryTerm t = dictionary.terms().first();
        QCOMPARE(t.term, stored[0]);
        QCOMPARE(t.replacement.value_or("-"), stored[1]);
        QCOMPARE(t.source, QStringLiteral("manual"));
        QCOMPARE(t.useCount, 0);
        QCOMPARE(t.lastUsedAt, std::nullopt);
        // Stored ids contain no lowercase letters.
        QCOMPARE(t.id, t.id.toUpper());
        // A correction with a replacement shows only among the rules. A bare word also becomes a
        // contextual term.
        QCOMPARE(dictionary.contextualTerms(), vocabulary ? QStringList{stored[0]} : QStringList{});
        QCOMPARE(dictionary.rules(), QList<DictionaryPass::Rule>({{t.term, t.replacement}}));
        QCOMPARE(log.lines(), QStringList{"dictionary: added " + stored[0]});
        // The in-memory list must match what the database returns afterwards.
        QCOMPARE(m_db->fetchTerms(), dictionary.terms());
    }

    void listsAndRules()
    {
        DictionaryStore dictionary(m_db.get());
        dictionary.add("zeta", std::nullopt);
        dictionary.add("Alpha", QStringLiteral("alpha"));
        dictionary.add("zeta", std::nullopt); // no duplicate check
        // Alpha comes first although zeta was added first, so the list is not in insertion order.
        DictionaryTerm alpha = dictionary.terms().first();
        QCOMPARE(alpha.term, QStringLiteral("Alpha"));
        alpha.replacement = QString(); // an empty replacement, written as given
        dictionary.update(alpha);

        QCOMPARE(dictionary.terms().size(), 3);
        QCOMPARE(dictionary.contextualTerms(), QStringList({"Alpha", "zeta", "zeta"}));
        // The rules keep the difference: an empty string for Alpha, nothing for each zeta.
        QCOMPARE(dictionary.rules(), QList<DictionaryPass::Rule>({{"Alpha", QString()}, {"zeta", {}}, {"zeta", {}}}));

        // Only one of the two zeta rows goes away, so three entries become two.
        dictionary.remove(dictionary.terms().last());
        QCOMPARE(dictionary.terms().size(), 2);
    }

    void editingKeepsUsesRecordedSinceTheListLoaded()
    {
        DictionaryStore dictionary(m_db.get());
        dictionary.add("Quilet", QStringLiteral("Quillet"));
        DictionaryTerm onThePage = dictionary.terms().first();
        // The use is written straight to the store, so the dictionary's cached list does not see
        // it.
        m_db->recordTermUse({"Quilet"});                  // a dictation, behind the list's back
        QCOMPARE(dictionary.terms().first().useCount, 0); // seen only at the next reload

        onThePage.replacement = QStringLiteral("Quillet!");
        dictionary.update(onThePage);
        QCOMPARE(dictionary.terms().first().replacement, std::optional<QString>("Quillet!"));
        // The page's copy still says useCount 0, yet the count of 1 survives: update does not
        // write usage back over the database's value.
        QCOMPARE(dictionary.terms().first().useCount, 1);
        QVERIFY(dictionary.terms().first().lastUsedAt.has_value());
    }

    void failedWritesAreLoggedAndReloaded_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        QTest::newRow("add") << "add"
                             << "dictionary: add failed, ";
        QTest::newRow("update") << "update"
                                << "dictionary: update failed, ";
        QTest::newRow("update of a removed entry") << "update removed"
                                                   << "dictionary: update failed, ";
        QTest::newRow("remove") << "remove"
                                << "dictionary: delete failed, ";
    }

    void failedWritesAreLoggedAndReloaded()
    {
        QFETCH(QString, operation);
        QFETCH(QString, line);
        DictionaryStore dictionary(m_db.get());
        dictionary.add("keep", std::nullopt);
        const DictionaryTerm kept = dictionary.terms().first();
        // The row vanishes under the list, so the update targets an id that no longer exists. The
        // other cases install triggers instead.
        if (operation == "update removed") {
            m_db->deleteTerm(kept.id);
        } else {
            m_db->withConnection([](SQLite::Database &db) {
                // Each trigger aborts every insert, update or delete on the dictionary table, so
                // every write fails inside SQLite.
                for (const char *event : {"INSERT", "UPDATE", "DELETE"})
                    db.exec(std::string("CREATE TRIGGER refuse_") + event + " BEFORE " + event
                            + " ON dictionary BEGIN SELECT RAISE(ABORT, 'refused'); END");
            });
        }
        QSignalSpy changed(&dictionary, &DictionaryStore::termsChanged);
        LogCapture log;

        if (operation == "add")
            dictionary.add("new", std::nullopt);
        else if (operation == "remove")
            dictionary.remove(kept);
        else
            dictionary.update(DictionaryTerm{kept.id, "changed", {}, kept.createdAt, kept.source, 0, {}});

        // Even a failed write emits termsChanged once and reloads, so the list again matches the
        // database.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dictionary.terms(), m_db->fetchTerms());
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        // The line must start with the fixed prefix and carry some error text after it.
        QVERIFY2(lines[0].startsWith(line) && lines[0].size() > line.size(), qPrintable(lines[0]));
    }

    void withoutADatabase()
    {
        // With no store, add, update and remove each emit termsChanged once, for a count of 3,
        // while every list stays empty.
        DictionaryStore dictionary(nullptr);
        QSignalSpy changed(&dictionary, &DictionaryStore::termsChanged);
        LogCapture log;
        dictionary.add("Quillet", std::nullopt);
        dictionary.update(DictionaryTerm{"1", "x", {}, QDateTime::currentDateTimeUtc(), "manual", 0, {}});
        dictionary.remove(DictionaryTerm{"1", "x", {}, QDateTime::currentDateTimeUtc(), "manual", 0, {}});
        QCOMPARE(changed.count(), 3);
        QVERIFY(dictionary.terms().isEmpty() && dictionary.rules().isEmpty() && dictionary.contextualTerms().isEmpty());
        QVERIFY(dictionary.suggestions().isEmpty());
        // Only add logs, and it reports "added" even though nothing was stored.
        QCOMPARE(log.lines(), QStringList{"dictionary: added Quillet"});
    }

    void suggestions_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("dictations");
        QTest::addColumn<Suggestions>("expected");
        // A capitalised word of four or more letters needs three occurrences in total to be
        // suggested.
        QTest::newRow("three dictations")
            << QStringList{} << QStringList{"Meet Priya", "Call Priya now", "Priya said"} << Suggestions{{"Priya", 3}};
        QTest::newRow("three times in one")
            << QStringList{} << QStringList{"Priya, Priya and Priya"} << Suggestions{{"Priya", 3}};
        QTest::newRow("twice is not enough") << QStringList{} << QStringList{"Priya", "Priya"} << Suggestions{};
        // Priya is one word of an existing term, matched regardless of case, so it is not
        // suggested.
        QTest::newRow("word of a known term")
            << QStringList{"priya patel"} << QStringList{"Priya Priya Priya"} << Suggestions{};
        QTest::newRow("replacements are not known words")
            << QStringList{"pria=>Priya"} << QStringList{"Priya Priya Priya"} << Suggestions{{"Priya", 3}};
        // Only the "Thanks" form is filtered as a stop word. "THANKS" still reaches three and is
        // suggested.
        QTest::newRow("stop words, exact case")
            << QStringList{} << QStringList{"Thanks Thanks Thanks THANKS THANKS THANKS"} << Suggestions{{"THANKS", 3}};
        // Quillet appears three times and QUILLET twice, so only Quillet qualifies.
        QTest::newRow("case forms counted apart")
            << QStringList{} << QStringList{"Quillet QUILLET Quillet QUILLET Quillet"} << Suggestions{{"Quillet", 3}};
        // The O before the apostrophe is too short; the word after it is counted on its own.
        QTest::newRow("after an apostrophe")
            << QStringList{} << QStringList{"O'Donnell O'Donnell O'Donnell"} << Suggestions{{"Donnell", 3}};
        QTest::newRow("three letters are too few") << QStringList{} << QStringList{"Bob Bob Bob"} << Suggestions{};
        QTest::newRow("small first letter") << QStringList{} << QStringList{"iPhone iPhone iPhone"} << Suggestions{};
        // Capitals from any script qualify. Ωmega, with 4, precedes Ärger, with 3.
        QTest::newRow("any script") << QStringList{}
                                    << QStringList{QStringLiteral("Ärger Ärger Ärger Ωmega Ωmega Ωmega Ωmega")}
                                    << Suggestions{{QStringLiteral("Ωmega"), 4}, {QStringLiteral("Ärger"), 3}};
        QStringList many;
        Suggestions top;
        const QStringList words = {"Alder", "Birch", "Cedar", "Daisy", "Elder", "Ficus", "Grove"};
        for (int i = 0; i < words.size(); ++i) {
            // One dictation repeats word i 9 − i times: Alder 9 times, down to Grove 3 times.
            many << QStringList(9 - i, words[i]).join(' ');
            // All seven words qualify, but only the six most frequent are expected, so Grove (3)
            // is dropped.
            if (i < 6)
                top.append({words[i], 9 - i});
        }
        QTest::newRow("at most six, most frequent first") << QStringList{} << many << top;
    }

    void suggestions()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, dictations);
        QFETCH(Suggestions, expected);
        DictionaryStore dictionary(m_db.get());
        for (const QString &t : terms) {
            // Data rows write "term=>replacement". A row without "=>" adds a vocabulary word.
            const QStringList parts = t.split("=>");
            dictionary.add(parts[0], parts.size() > 1 ? std::optional<QString>(parts[1]) : std::nullopt);
        }
        dictate(dictations);
        QCOMPARE(dictionary.suggestions(), expected);
    }

    void suggestionsReadOnlyThe200NewestDictations()
    {
        DictionaryStore dictionary(m_db.get());
        // With 201 dictations, this oldest one falls outside the 200 newest. That leaves Zorblax
        // at 0 and Quillet at 2, so nothing is suggested.
        dictate({"Zorblax Zorblax Zorblax Quillet"});
        dictate(QStringList(199, "nothing to see"));
        dictate({"Quillet Quillet"});
        QCOMPARE(dictionary.suggestions(), Suggestions{});
    }
};

QTEST_GUILESS_MAIN(TestDictionaryStore)
#include "tst_dictionarystore.moc"
