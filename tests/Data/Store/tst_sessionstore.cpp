// Every read and write of the session store on a real database file.

#include "Data/Insights/Calendar.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Records/StoredDate.h"
#include "Data/Store/SessionStore.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

// Turns a literal such as "2026-01-01 10:00:00.000" into a QDateTime through StoredDate::fromText,
// so that fixtures and expected times are written in one short form.
QDateTime at(const char *text)
{
    return StoredDate::fromText(QString::fromLatin1(text));
}

// Builds a session with test defaults. The bundle id is "org." plus the app name, so "Slack" gives
// "org.Slack". The raw text falls back to the cleaned text when none is given. The word count also
// sets the twelfth value to 60 times itself, so 4 words give 240.0. Every other length-like value
// is fixed, which is why the "longest" row of historyListing follows the word counts: D 9, B 5, A
// 4, E 3, C 2.
DictationSession session(const QString &id, const QDateTime &createdAt, const QString &cleaned,
                         std::optional<QString> appName = {}, std::optional<QString> topic = {}, qint64 words = 1,
                         bool starred = false, const QString &raw = {})
{
    return DictationSession{id,
                            createdAt,
                            appName ? std::optional<QString>(QStringLiteral("org.") + *appName) : std::nullopt,
                            appName,
                            std::nullopt,
                            raw.isEmpty() ? cleaned : raw,
                            cleaned,
                            false,
                            0,
                            1000,
                            words,
                            60.0 * double(words),
                            QStringLiteral("en_US"),
                            true,
                            QStringLiteral("apple"),
                            topic,
                            starred};
}

// Each entry has the same creation time, the source "manual", zero uses and no last use, which is
// the untouched state that recordingTermUse checks against.
DictionaryTerm term(const QString &id, const QString &text, std::optional<QString> replacement = {})
{
    return DictionaryTerm{id, text, replacement, at("2026-01-01 00:00:00.000"), QStringLiteral("manual"), 0, {}};
}

// A rule with every optional value empty. The appRules test sets the overrides itself when it
// needs them.
AppRule rule(const QString &id, const QString &bundleId, const QString &appName)
{
    return AppRule{id, bundleId, appName, std::nullopt, std::nullopt, at("2026-01-01 00:00:00.000"), std::nullopt};
}

// Keeps the rows' order, so each comparison checks the order as well as which rows were found.
QStringList ids(const QList<DictationSession> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.id;
    return out;
}

// Returns the StoreError that fn throws; other exception types pass through. When nothing is
// thrown, it returns a database error with code -1 and a description saying so, so the caller's
// check of code or kind fails with a readable message.
template <typename Fn>
StoreError thrown(Fn &&fn)
{
    try {
        fn();
    } catch (const StoreError &e) {
        return e;
    }
    return StoreError(StoreError::Kind::database, QStringLiteral("nothing was thrown"), -1);
}

/// A read of the store; true when it gave the empty result.
using EmptyRead = std::function<bool(SessionStore &)>;

// The table broken behind the store's back, as another process or a damaged file would.
void renameTable(const QString &file, const char *from, const char *to)
{
    // A second connection, separate from the store's own, so the change reaches the store only
    // through the shared file.
    SQLite::Database other(file.toStdString(), SQLite::OPEN_READWRITE);
    // The names are spliced into the SQL text; only the literals in this file are passed here.
    other.exec(std::string("ALTER TABLE ") + from + " RENAME TO " + to);
}

/// What the history search finds by its plain definition: the LIKE test over the four columns of
/// every row, on a connection of its own.
QStringList scanned(const QString &file, const QString &text, const char *order, bool favourites = false)
{
    // Uses its own connection, so the expected list does not depend on the state of the store's
    // connection.
    SQLite::Database db(file.toStdString());
    // LIMIT 300 matches the limit that searchFindsWhatTheScanFinds passes to the store. Every
    // seeded row has its own createdAt, so both orders are total and the lists can be compared
    // item by item. SQLite's LIKE folds case for ASCII letters only, and several search rows rely
    // on this.
    SQLite::Statement q(db, std::string("SELECT id FROM sessions WHERE (cleanedText LIKE ?1 OR rawText LIKE ?1 OR "
                                        "appName LIKE ?1 OR topic LIKE ?1)")
                                + (favourites ? " AND starred = 1" : "") + " ORDER BY " + order + " LIMIT 300");
    // The text is not escaped, so any % and _ in it stay wildcards: "50%" becomes the pattern
    // "%50%%".
    q.bind(1, QString(QLatin1Char('%') + text + QLatin1Char('%')).toStdString());
    QStringList out;
    while (q.executeStep())
        out << QString::fromStdString(q.getColumn(0).getString());
    return out;
}

// The exact line the store logs when the sessions table is missing. It is compared whole in the
// logging tests.
const QString kNoSessions = QStringLiteral("store: read failed, SQLite error 1: no such table: sessions");

} // namespace

// Lets EmptyRead be used as a QTest data column in aFailedReadIsLoggedOnce_data.
Q_DECLARE_METATYPE(EmptyRead)

class TestSessionStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Replaced by init before every test function and data row, and dropped by cleanup.
    std::unique_ptr<SessionStore> m_store;
    // Built once on first use and not reset by cleanup, so the 1,800 rows are seeded once for all
    // rows of searchFindsWhatTheScanFinds.
    std::unique_ptr<SessionStore> m_searchHistory;
    // Numbers each store's file (1.sqlite, 2.sqlite, …) in the temporary folder, so no test reads
    // rows left by another.
    int m_files = 0;

    // A fresh database for each test function.
    SessionStore &store() { return *m_store; }

    void addHistory()
    {
        // Five sessions one day apart at 10:00. A and D are starred and have their own raw text,
        // and only A and D have topics. B has no app, and the word counts are A 4, B 5, C 2, D 9,
        // E 3. C's lowercase "é" and E's capital "É" are what tell the case rules apart.
        SessionStore &s = store();
        s.save(session("A", at("2026-01-01 10:00:00.000"), "Budget is 50% higher", "Slack", "Finance", 4, true,
                       "budget is fifty percent higher"));
        s.save(session("B", at("2026-01-02 10:00:00.000"), "We need 50 more chairs", {}, {}, 5));
        s.save(session("C", at("2026-01-03 10:00:00.000"), QStringLiteral("café menu"), "Mail", {}, 2));
        s.save(session("D", at("2026-01-04 10:00:00.000"), "Meeting with Tom", "Zoom", "Meetings", 9, true,
                       "meeting with tom"));
        s.save(session("E", at("2026-01-05 10:00:00.000"), QStringLiteral("Écrire une lettre"), "Notes", {}, 3));
    }

    // One history for every search case, made on first use.
    SessionStore &searchHistory()
    {
        // Later calls reuse the seeded store.
        if (m_searchHistory)
            return *m_searchHistory;
        // A file of its own beside the numbered ones, so per-function stores never touch it.
        m_searchHistory = std::make_unique<SessionStore>(m_dir.filePath(QStringLiteral("search.sqlite")));
        SessionStore &s = *m_searchHistory;
        // 1,800 dictations: "meeting" is in most (more than the index narrows), the rest in few.
        s.withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); }); // seeding only
        for (int i = 0; i < 1800; ++i) {
            // Nine rows in ten contain "meeting": 1,600 of the 1,800, far beyond the 300-row
            // limit, so both the limit and the order matter for that search.
            QString cleaned = i % 9 ? QStringLiteral("notes from the meeting") : QStringLiteral("a quick note");
            // 90 rows, i = 0, 20, 40 and so on, get the capitalised QUARTERLY phrase. The
            // mixed-case and "arterl" searches test against it.
            if (i % 20 == 0)
                cleaned += QStringLiteral(" QUARTERLY figures are in the shared folder for review");
            // Only i = 7, 607 and 1207 mention Zanzibar: the rare word.
            if (i % 600 == 7)
                cleaned += QStringLiteral(" trip to Zanzibar");
            // Six rows, i = 11, 311, 611, 911, 1211 and 1511. Three of them (11, 611 and 1211)
            // start with a capital É and three with a small é, so the two non-ASCII searches find
            // different rows.
            if (i % 300 == 11)
                cleaned += i % 600 == 11 ? QStringLiteral(" Écrire vite") : QStringLiteral(" écrire vite");
            // Eight rows (i = 3, 253, …, 1753) hold double quotes and a character beyond the basic
            // plane.
            if (i % 250 == 3)
                cleaned += QStringLiteral(" they say \"hi\" then 🎉 done");
            // Ids S0000 to S1799, one minute apart. The app is Slack on every seventh row and Mail
            // otherwise. The topic is a lowercase "finance" on every fifth row, and every third
            // row is starred, which gives the favourites comparison 600 rows to draw from.
            s.save(session(
                QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')), at("2026-02-01 00:00:00.000").addSecs(i * 60),
                cleaned, i % 7 ? QStringLiteral("Mail") : QStringLiteral("Slack"),
                i % 5 ? std::nullopt : std::optional<QString>(QStringLiteral("finance")), 1 + i % 40, i % 3 == 0));
        }
        return s;
    }

private Q_SLOTS:
    // Qt Test runs this before each function and each data row, so every one of them starts on an
    // empty file.
    void init() { m_store = std::make_unique<SessionStore>(m_dir.filePath(QString::number(++m_files) + ".sqlite")); }
    // The file stays in the temporary folder until m_dir is destroyed.
    void cleanup() { m_store.reset(); }

    // Every field is saved and read back whole: non-ASCII text, quotes and a statement-like string
    // as values, a time zone, fractions and every optional set.
    void aSavedSessionReadsBackWhole()
    {
        DictationSession s{QStringLiteral("0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F60"),
                           QDateTime(QDate(2026, 3, 8), QTime(1, 30, 5, 123), QTimeZone("Asia/Kolkata")),
                           QStringLiteral("org.gnome.TextEditor"),
                           QStringLiteral("Text Editor"),
                           QStringLiteral("notes – “draft” 'x'); DROP TABLE sessions; --"),
                           QStringLiteral("um so the plan… is ready"),
                           QString::fromUtf8("So the plan is ready.\nZweite Zeile: äöü, 日本語, \0 after nul", 72),
                           true,
                           0.25,
                           4321,
                           7,
                           97.2,
                           QStringLiteral("de_DE"),
                           false,
                           QStringLiteral("apple"),
                           QStringLiteral("Planning"),
                           true};
        store().save(s);
        const QList<DictationSession> back =
            store().fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 10);
        QCOMPARE(back.size(), 1);
        // QDateTime equality compares instants. The session saved at 01:30:05.123 in Kolkata
        // (UTC+5:30) therefore equals the row read back at 20:00:05.123 UTC the day before, and
        // the next line checks that the read gives UTC.
        QCOMPARE(back[0], s);
        QCOMPARE(back[0].createdAt.timeSpec(), Qt::UTC);
        QCOMPARE(store().count(), 1);
    }

    void saveRefusesAnExistingId()
    {
        store().save(session("A", at("2026-01-01 10:00:00.000"), "first"));
        // A second save with the same id throws the primary-key code, and the first row stays as
        // it was.
        const StoreError e = thrown([&] { store().save(session("A", at("2026-01-02 10:00:00.000"), "second")); });
        QCOMPARE(e.resultCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
        QVERIFY2(e.description().contains(QLatin1String("UNIQUE constraint failed: sessions.id")),
                 qPrintable(e.description()));
        QCOMPARE(store().fetchSessions(std::nullopt, std::nullopt)[0].cleanedText, QStringLiteral("first"));

        // An invalid date is refused as a database error, and no row is added.
        const StoreError invalid = thrown([&] { store().save(session("Z", QDateTime(), "no date")); });
        QCOMPARE(invalid.kind(), StoreError::Kind::database);
        QCOMPARE(store().count(), 1);
    }

    // The columns match fetchSessions's five arguments, and each row lists the ids expected in
    // order.
    void historyListing_data()
    {
        QTest::addColumn<std::optional<QString>>("matching");
        QTest::addColumn<std::optional<QDateTime>>("since");
        QTest::addColumn<bool>("favourites");
        QTest::addColumn<HistorySort>("sort");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("expected");
        using S = std::optional<QString>;
        using D = std::optional<QDateTime>;
        // Empty optionals mean no text filter and no start time.
        const S none;
        const D anyTime;
        QTest::newRow("newest") << none << anyTime << false << HistorySort::newest << qint64(300)
                                << QStringList{"E", "D", "C", "B", "A"};
        QTest::newRow("oldest") << none << anyTime << false << HistorySort::oldest << qint64(300)
                                << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("longest") << none << anyTime << false << HistorySort::longest << qint64(300)
                                 << QStringList{"D", "B", "A", "E", "C"};
        QTest::newRow("empty search is no search")
            << S("") << anyTime << false << HistorySort::newest << qint64(300) << QStringList{"E", "D", "C", "B", "A"};
        // "50%" matches "Budget is 50% higher" (A) and also "We need 50 more chairs" (B), because
        // the % matches anything. Newest first gives B, then A.
        QTest::newRow("percent is a wildcard")
            << S("50%") << anyTime << false << HistorySort::newest << qint64(300) << QStringList{"B", "A"};
        // The _ stands for C's lowercase "c", so "café menu" matches.
        QTest::newRow("underscore is a wildcard")
            << S("_afé") << anyTime << false << HistorySort::newest << qint64(300) << QStringList{"C"};
        QTest::newRow("ASCII letters ignore case")
            << S("TOM") << anyTime << false << HistorySort::newest << qint64(300) << QStringList{"D"};
        // A capital "É" finds E's "Écrire" but not C's "café", because case is folded for ASCII
        // letters only.
        QTest::newRow("other letters keep case")
            << S("É") << anyTime << false << HistorySort::newest << qint64(300) << QStringList{"E"};
        QTest::newRow("app name") << S("slack") << anyTime << false << HistorySort::newest << qint64(300)
                                  << QStringList{"A"};
        QTest::newRow("topic") << S("finance") << anyTime << false << HistorySort::newest << qint64(300)
                               << QStringList{"A"};
        QTest::newRow("raw text") << S("fifty") << anyTime << false << HistorySort::newest << qint64(300)
                                  << QStringList{"A"};
        // The quotes are matched as text, so the search finds nothing instead of every row.
        QTest::newRow("quotes are text") << S("' OR '1'='1") << anyTime << false << HistorySort::newest << qint64(300)
                                         << QStringList{};
        // The start time is inclusive: C's 10:00 on 2026-01-03 counts.
        QTest::newRow("since") << none << D(at("2026-01-03 10:00:00.000")) << false << HistorySort::newest
                               << qint64(300) << QStringList{"E", "D", "C"};
        QTest::newRow("favourites") << none << anyTime << true << HistorySort::newest << qint64(300)
                                    << QStringList{"D", "A"};
        // Of the starred rows A and D, only D falls after 2026-01-02.
        QTest::newRow("since and favourites") << none << D(at("2026-01-02 00:00:00.000")) << true << HistorySort::oldest
                                              << qint64(300) << QStringList{"D"};
        // D and E both contain "e" and are on or after D's time, listed oldest first.
        QTest::newRow("search and since") << S("e") << D(at("2026-01-04 10:00:00.000")) << false << HistorySort::oldest
                                          << qint64(300) << QStringList{"D", "E"};
        QTest::newRow("limit") << none << anyTime << false << HistorySort::newest << qint64(2) << QStringList{"E", "D"};
        // A limit of zero returns no rows.
        QTest::newRow("limit 0") << none << anyTime << false << HistorySort::newest << qint64(0) << QStringList{};
    }

    void historyListing()
    {
        QFETCH(std::optional<QString>, matching);
        QFETCH(std::optional<QDateTime>, since);
        QFETCH(bool, favourites);
        QFETCH(HistorySort, sort);
        QFETCH(qint64, limit);
        QFETCH(QStringList, expected);
        // Fills the fresh file that init made for this row.
        addHistory();
        QCOMPARE(ids(store().fetchSessions(matching, since, favourites, sort, limit)), expected);
    }

    // Each row aims at one way the store's search could part from a plain scan. These include the
    // row limit ("meeting"), very few matches, no match, text too short to narrow by, wildcards,
    // case folding inside and outside ASCII, a match in the middle of a word ("arterl" in
    // "quarterly"), the app and topic columns, quotes with a trailing space, and a character
    // outside the basic plane.
    void searchFindsWhatTheScanFinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("common word") << "meeting";
        QTest::newRow("rare word") << "Zanzibar";
        QTest::newRow("absent word") << "xylophonist";
        QTest::newRow("two letters") << "ar";
        QTest::newRow("percent") << "50%";
        QTest::newRow("underscore") << "_afé";
        QTest::newRow("mixed case ASCII") << "qUaRtErLy";
        QTest::newRow("capital non-ASCII") << QStringLiteral("Écrire");
        QTest::newRow("small non-ASCII") << QStringLiteral("écrire");
        QTest::newRow("inside another word") << "arterl";
        QTest::newRow("app name") << "slack";
        QTest::newRow("topic") << "Finance";
        QTest::newRow("quotes and spaces") << "say \"hi\" ";
        QTest::newRow("beyond the basic plane") << QStringLiteral("🎉 done");
        QTest::newRow("long phrase") << "quarterly figures are in the shared folder for review";
    }

    // The store's search is compared with the scan over the same file in three ways: newest first,
    // oldest first, and favourites only. Any row that the search's narrowing drops or adds shows
    // up as a different id list.
    void searchFindsWhatTheScanFinds()
    {
        QFETCH(QString, text);
        SessionStore &seeded = searchHistory();
        const QString file = seeded.databaseFile();
        QCOMPARE(ids(seeded.fetchSessions(text, std::nullopt, false, HistorySort::newest, 300)),
                 scanned(file, text, "createdAt DESC"));
        QCOMPARE(ids(seeded.fetchSessions(text, std::nullopt, false, HistorySort::oldest, 300)),
                 scanned(file, text, "createdAt ASC"));
        QCOMPARE(ids(seeded.fetchSessions(text, std::nullopt, true, HistorySort::newest, 300)),
                 scanned(file, text, "createdAt DESC", true));
    }

    // Checks that every kind of write keeps the search index in step with the table, and that the
    // index is really used for narrowing.
    void searchIndexFollowsEveryWrite()
    {
        addHistory();
        const auto found = [&](const QString &text) {
            return ids(store().fetchSessions(text, std::nullopt, false, HistorySort::newest, 300));
        };
        // Before the changes, only D holds "meeting", in both its cleaned and its raw text.
        QCOMPARE(found("meeting"), QStringList{"D"});
        store().updateCleaned("D", "Call with Anna", 0.5);
        store().setTopic("C", "Recipes");
        store().setStarred("B", true); // not a searched column
        store().deleteSession("A");
        // updateCleaned replaced D's cleaned text, but its raw text "meeting with tom" still
        // matches.
        QCOMPARE(found("meeting"), QStringList{"D"}); // the raw text still holds it
        QCOMPARE(found("anna"), QStringList{"D"});
        QCOMPARE(found("recipe"), QStringList{"C"});
        // A, the only row with "budget", was deleted.
        QCOMPARE(found("budget"), QStringList{});
        store().withConnection([](SQLite::Database &db) {
            // The FTS5 integrity-check command fails the call if the index disagrees with the
            // table after these writes.
            db.exec("INSERT INTO sessions_search(sessions_search, rank) VALUES ('integrity-check', 1)");
        });

        // The index narrows: a row taken out of it behind the store's back is no longer found by
        // a search of three letters or more, while a shorter one still scans.
        store().withConnection([](SQLite::Database &db) {
            // The FTS5 'delete' command, given C's current values, takes C out of the index while
            // leaving its table row in place.
            db.exec("INSERT INTO sessions_search(sessions_search, rowid, cleanedText, rawText, appName, topic) "
                    "SELECT 'delete', rowid, cleanedText, rawText, appName, topic FROM sessions WHERE id = 'C'");
        });
        // "café" has four letters, so the index is consulted, and C is no longer in it.
        QCOMPARE(found("café"), QStringList{});
        // "af" has only two letters, so the search scans the table and still finds C.
        QCOMPARE(found("af"), QStringList{"C"});
        // The FTS5 'rebuild' command refills the index from the table, which makes C findable
        // again.
        store().withConnection(
            [](SQLite::Database &db) { db.exec("INSERT INTO sessions_search(sessions_search) VALUES ('rebuild')"); });
        QCOMPARE(found("café"), QStringList{"C"});

        // Deleting everything empties the index with the table and keeps it following new rows.
        store().deleteAllSessions();
        QCOMPARE(found("tom"), QStringList{});
        store().save(session("F", at("2026-01-06 10:00:00.000"), "Tom again"));
        QCOMPARE(found("tom"), QStringList{"F"});
        store().withConnection([](SQLite::Database &db) {
            db.exec("INSERT INTO sessions_search(sessions_search, rank) VALUES ('integrity-check', 1)");
            // Pins the file at three triggers, so a trigger added or lost anywhere shows up here.
            QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'").getInt(), 3);
        });
    }

    void windowsAndUntaggedReads()
    {
        addHistory();
        // The two-argument form is a time window, listed oldest first.
        QCOMPARE(ids(store().fetchSessions(std::nullopt, std::nullopt)), QStringList({"A", "B", "C", "D", "E"}));
        // The window is half-open. A start of Jan 2 10:00 takes B, and an end of Jan 4 10:00
        // leaves out D, which is at exactly that time.
        QCOMPARE(ids(store().fetchSessions(at("2026-01-02 10:00:00.000"), at("2026-01-04 10:00:00.000"))),
                 QStringList({"B", "C"}));
        // An end one millisecond after B's 10:00:00.000 includes B.
        QCOMPARE(ids(store().fetchSessions(std::nullopt, at("2026-01-02 10:00:00.001"))), QStringList({"A", "B"}));

        store().save(session("W8", at("2026-01-06 10:00:00.000"), "eight", {}, {}, 8));
        store().save(session("W7", at("2026-01-07 10:00:00.000"), "seven", {}, {}, 7));
        store().save(session("T12", at("2026-01-08 10:00:00.000"), "tagged", {}, "Work", 12));
        store().save(session("W10", at("2026-01-09 10:00:00.000"), "ten", {}, {}, 10));
        // Only untagged rows of eight words or more come back, newest first. W7 has seven words, B
        // five and E three, so they are left out; T12 has a topic.
        QCOMPARE(ids(store().fetchUntaggedSessions(25)), QStringList({"W10", "W8"}));
        QCOMPARE(ids(store().fetchUntaggedSessions(1)), QStringList({"W10"}));
    }

    void targetedUpdatesAndDeletions()
    {
        addHistory();
        store().setStarred("B", true);
        store().setStarred("A", false);
        store().setTopic("C", "Food");
        store().updateCleaned("E", "Write a letter", 0.75);
        // Unknown ids are no error and change nothing.
        store().setTopic("gone", "x");
        store().updateCleaned("gone", "x", 1);
        store().setStarred("gone", true);
        store().deleteSession("gone");

        QHash<QString, DictationSession> byId;
        for (const auto &s : store().fetchSessions(std::nullopt, std::nullopt))
            byId.insert(s.id, s);
        QCOMPARE(byId.size(), 5);
        QVERIFY(byId["B"].starred && !byId["A"].starred);
        QCOMPARE(byId["C"].topic, std::optional<QString>("Food"));
        QCOMPARE(byId["E"].cleanedText, QStringLiteral("Write a letter"));
        QCOMPARE(byId["E"].changeRatio, 0.75);
        // updateCleaned sets the cleanup flag, which session() left false, while the raw text and
        // word count below stay as they were saved.
        QVERIFY(byId["E"].cleanupApplied);
        QCOMPARE(byId["E"].rawText, QStringLiteral("Écrire une lettre"));
        QCOMPARE(byId["E"].wordCount, 3);

        store().deleteSession("C");
        QCOMPARE(ids(store().fetchSessions(std::nullopt, std::nullopt)), QStringList({"A", "B", "D", "E"}));
        store().deleteAllSessions();
        QCOMPARE(store().count(), 0);
    }

    void dictionaryEntries()
    {
        // The entries are added out of order.
        for (const auto &t : {term("1", "zeta"), term("2", QStringLiteral("éclair")), term("3", "Banana", "banana"),
                              term("4", "apple"), term("5", "Zebra")})
            store().addTerm(t);
        QStringList order;
        for (const auto &t : store().fetchTerms())
            order << t.term;
        // Byte order would give Banana, Zebra, apple, zeta, éclair. ASCII case folding alone would
        // give apple, Banana, Zebra, zeta, éclair. The expected list places é among the e's as
        // well as ignoring case.
        QCOMPARE(order, QStringList({"apple", "Banana", QStringLiteral("éclair"), "Zebra", "zeta"}));

        QCOMPARE(thrown([&] { store().addTerm(term("1", "again")); }).resultCode(), SQLITE_CONSTRAINT_PRIMARYKEY);

        store().deleteTerm("5");
        // Deleting an unknown id is silent. Only "5" went, so 5 entries become 4.
        store().deleteTerm("never there");
        QCOMPARE(store().fetchTerms().size(), 4);
    }

    // Checks that an update built from a copy taken before some uses were recorded changes only
    // the edited values. The copy carries zero uses, yet the stored row keeps its 2 uses, its
    // last-use time and its creation time.
    void editingAnEntryKeepsUsesRecordedMeanwhile()
    {
        store().addTerm(term("1", "Quilet", "Quillet"));
        const DictionaryTerm shownOnThePage = store().fetchTerms().at(0);
        store().recordTermUse({"Quilet", "Quilet"}); // two dictations used it since the page loaded

        DictionaryTerm edited = shownOnThePage;
        edited.term = "Quilett";
        // A cleared replacement reads back as empty, not as the old value.
        edited.replacement = std::nullopt;
        store().updateTerm(edited);

        const DictionaryTerm stored = store().fetchTerms().at(0);
        QCOMPARE(stored.term, QStringLiteral("Quilett"));
        QCOMPARE(stored.replacement, std::nullopt);
        QCOMPARE(stored.useCount, 2);
        QVERIFY(stored.lastUsedAt.has_value());
        QCOMPARE(stored.createdAt, shownOnThePage.createdAt);

        store().deleteTerm("1");
        // Updating an entry that is gone throws recordNotFound, and the description names the
        // table and the id.
        const StoreError e = thrown([&] { store().updateTerm(edited); });
        QCOMPARE(e.kind(), StoreError::Kind::recordNotFound);
        QVERIFY(e.description().contains(QLatin1String("dictionary")) && e.description().contains(QLatin1String("1")));
    }

    void recordingTermUse()
    {
        store().addTerm(term("1", "Quillet"));
        store().addTerm(term("2", "quillet"));
        store().addTerm(term("3", "Quillet"));
        store().addTerm(term("4", "boom"));
        // One millisecond earlier than now, so a last use stamped in the same millisecond still
        // compares as not before it.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);

        // An empty list is no error and changes nothing.
        store().recordTermUse({});
        // Entries 1 and 3 both read "Quillet", so the two mentions give each of them 2 uses.
        // "nothing" matches no entry.
        store().recordTermUse({"Quillet", "nothing", "Quillet"});

        QHash<QString, DictionaryTerm> byId;
        for (const auto &t : store().fetchTerms())
            byId.insert(t.id, t);
        QCOMPARE(byId["1"].useCount, 2);
        QCOMPARE(byId["3"].useCount, 2);
        QCOMPARE(byId["2"].useCount, 0); // only exact letter case counts
        QCOMPARE(byId["2"].lastUsedAt, std::nullopt);
        QVERIFY(*byId["1"].lastUsedAt >= before && *byId["1"].lastUsedAt <= QDateTime::currentDateTimeUtc());

        // A statement that fails undoes the whole call.
        store().withConnection([](SQLite::Database &db) {
            // The trigger makes any update of the "boom" entry fail, so the next call fails
            // partway through its work.
            db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON dictionary WHEN NEW.term = 'boom' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        });
        const StoreError e = thrown([&] { store().recordTermUse({"Quillet", "boom"}); });
        QVERIFY2(e.description().contains(QLatin1String("refused")), qPrintable(e.description()));
        // Entry 1 still shows 2 uses, not 3: its increment in the failed call was undone with the
        // rest.
        for (const auto &t : store().fetchTerms()) {
            if (t.id == "1")
                QCOMPARE(t.useCount, 2);
        }
    }

    void appRules()
    {
        // Two apps differ only in letter case, so the tie in the listing order can be seen.
        store().saveAppRule(rule("1", "org.slack", "slack"));
        store().saveAppRule(rule("2", "org.mail", "Mail"));
        store().saveAppRule(rule("3", "org.Slack2", "Slack"));
        store().saveAppRule(rule("4", "org.zoom", "Zoom"));

        AppRule changed = rule("2", "org.mail", "Mail");
        changed.cleanupOverride = false;
        changed.languageOverride = "de-DE";
        changed.styleOverride = "formal";
        // An existing id takes every value of the new rule, overrides included.
        store().saveAppRule(changed); // existing id: every column overwritten

        QList<AppRule> rules = store().fetchAppRules();
        QCOMPARE(rules.size(), 4);
        // "Mail" comes first, and "slack"/"Slack" may be listed in either order, which is why they
        // are compared as a set.
        QCOMPARE(rules[0], changed);
        QCOMPARE(QSet<QString>({rules[1].appName, rules[2].appName}), QSet<QString>({"slack", "Slack"}));
        QCOMPARE(rules[3].appName, QStringLiteral("Zoom"));

        // A new id with a bundle id that is already stored breaks the unique constraint, and no
        // rule is added.
        const StoreError e = thrown([&] { store().saveAppRule(rule("5", "org.mail", "Other Mail")); });
        QCOMPARE(e.resultCode(), SQLITE_CONSTRAINT_UNIQUE);
        QVERIFY(e.description().contains(QLatin1String("appRules.bundleId")));
        QCOMPARE(store().fetchAppRules().size(), 4);

        store().deleteAppRule("4");
        store().deleteAppRule("gone");
        // The id freed by the delete can be saved again.
        store().saveAppRule(rule("4", "org.zoom", "Zoom")); // removed meanwhile: stored again
        QCOMPARE(store().fetchAppRules().size(), 4);
    }

    void readsGiveEmptyResultsOnErrors()
    {
        addHistory();
        // A row that cannot be decoded (written behind the store's back) fails the read, not the caller.
        store().withConnection([](SQLite::Database &db) {
            // The date text cannot be decoded, and the appRules table is gone.
            db.exec("INSERT INTO dictionary VALUES ('X', 'bad', NULL, 'not a date', 'manual', 0, NULL)");
            db.exec("DROP TABLE appRules");
        });
        LogCapture log;
        // One bad row empties the whole read; no partial list is returned.
        QVERIFY(store().fetchTerms().isEmpty());
        QVERIFY(store().fetchAppRules().isEmpty());
        // The sessions table is untouched and reads normally.
        QCOMPARE(store().count(), 5);
        const QStringList lines = log.lines();
        // One line for each failed read. The first names the column that failed to decode.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("store: read failed, column "), qPrintable(lines[0]));
        QCOMPARE(lines[1], "store: read failed, SQLite error 1: no such table: appRules");
    }

    // Each read must give its empty result once the sessions table is gone, and log exactly one
    // line.
    void aFailedReadIsLoggedOnce_data()
    {
        QTest::addColumn<EmptyRead>("read");
        QTest::newRow("count") << EmptyRead([](SessionStore &s) { return s.count() == 0; });
        QTest::newRow("history listing") << EmptyRead([](SessionStore &s) {
            return s.fetchSessions(QString("a"), std::nullopt, false, HistorySort::newest, 10).isEmpty();
        });
        QTest::newRow("window") << EmptyRead(
            [](SessionStore &s) { return s.fetchSessions(std::nullopt, std::nullopt).isEmpty(); });
        QTest::newRow("untagged") << EmptyRead([](SessionStore &s) { return s.fetchUntaggedSessions(10).isEmpty(); });
        QTest::newRow("figures") << EmptyRead(
            [](SessionStore &s) { return s.fetchFigures(std::nullopt, std::nullopt).isEmpty(); });
        // Reads the current and the previous window: the same failure twice, one line.
        QTest::newRow("dashboard") << EmptyRead([](SessionStore &s) {
            // A week's dashboard for a fixed day; it reads both this window and the previous one.
            const DashboardData data =
                s.dashboardData(DashboardPeriod::week, Calendar::current(), at("2026-01-06 12:00:00.000"));
            // The previous window must still be present, with zero sessions.
            return data.current.sessions == 0 && data.previous && data.previous->sessions == 0;
        });
    }

    void aFailedReadIsLoggedOnce()
    {
        QFETCH(EmptyRead, read);
        addHistory();
        // The table is renamed from another connection, so the store's next read of it fails with
        // "no such table".
        renameTable(store().databaseFile(), "sessions", "gone");
        LogCapture log;
        QVERIFY(read(store()));
        QCOMPARE(log.lines(), QStringList{kNoSessions});
    }

    // A line is written only when a failure follows a successful read or differs from the last one
    // logged. Here the three failed sessions reads give one line. The working term read ends that
    // run, so the next count gives a second line. The appRules failure differs, giving a third,
    // and the count after it gives a fourth.
    void repeatedFailuresShareOneLine()
    {
        addHistory();
        store().addTerm(term("1", "Quillet"));
        renameTable(store().databaseFile(), "sessions", "gone");
        LogCapture log;
        store().count();
        store().fetchSessions(std::nullopt, std::nullopt);
        store().fetchUntaggedSessions(10);
        QCOMPARE(store().fetchTerms().size(), 1); // a read that works ends the run
        store().count();
        renameTable(store().databaseFile(), "appRules", "goneRules");
        store().fetchAppRules();
        store().count();
        QCOMPARE(log.lines(),
                 (QStringList{kNoSessions, kNoSessions, "store: read failed, SQLite error 1: no such table: appRules",
                              kNoSessions}));
    }

    void aClosedStoreLogsItsReadsOnce()
    {
        addHistory();
        const QString file = store().databaseFile();
        LogCapture log;
        // The store runs the lambda with its connection closed and then reopens it. It reports
        // false because a folder now stands at the file's path.
        QVERIFY(!store().withConnectionClosed([&] {
            QFile::remove(file);
            QVERIFY(QDir().mkpath(file)); // a folder where the file was: the reopen fails
        }));
        // The count reads zero while the store is closed.
        QCOMPARE(store().count(), 0);
        QVERIFY(store().fetchTerms().isEmpty());
        const QStringList lines = log.lines();
        // One line for the failed reopen, and one shared by both reads that found the store
        // closed.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("store: reopen failed, "));
        QCOMPARE(lines[1], "store: read failed, the database is closed");
    }

    void savesBesidePageReadsAreStoredAndSeen()
    {
        // Writers check that a read issued after their save returned sees it; readers read as the
        // pages do meanwhile and check that the table never seems to shrink.
        constexpr int writers = 4;
        constexpr int perWriter = 50;
        addHistory();
        // The threads only count problems. The checks run on this thread once they have all
        // joined.
        std::atomic<int> unseen = 0;
        std::atomic<int> failures = 0;
        std::atomic<int> shrank = 0;
        // The readers keep going until every writer has finished.
        std::atomic<int> writing = writers;
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                for (int i = 0; i < perWriter; ++i) {
                    const QString id = QStringLiteral("W%1-%2").arg(w).arg(i);
                    try {
                        store().save(session(id, QDateTime::currentDateTimeUtc(), "saved as " + id + " ok"));
                    } catch (const StoreError &) {
                        ++failures;
                        continue;
                    }
                    const QList<DictationSession> found =
                        store().fetchSessions("as " + id + " ok", std::nullopt, false, HistorySort::newest, 5);
                    if (ids(found) != QStringList{id})
                        ++unseen;
                }
                --writing;
            });
        }
        for (int r = 0; r < 2; ++r) {
            threads.emplace_back([&, r] {
                qint64 last = 0;
                while (writing > 0) {
                    // Rows are only ever added here, so a count lower than the previous one means
                    // a read saw an older state.
                    const qint64 now = store().count();
                    if (now < last)
                        ++shrank;
                    last = now;
                    // One reader lists history and the other builds dashboards, as the pages do.
                    if (r == 0)
                        store().fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 300);
                    else
                        store().dashboardData(DashboardPeriod::week, Calendar::current(),
                                              QDateTime::currentDateTimeUtc());
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(unseen.load(), 0);
        QCOMPARE(shrank.load(), 0);
        // The 5 rows from addHistory plus 4 × 50 saved rows: 205.
        QCOMPARE(store().count(), 5 + writers * perWriter);
    }

    // Writes that queue while the connection is busy share the next commit; each still stands or
    // falls alone, and each caller hears its own outcome.
    void writesThatWaitTogetherEachStandAlone()
    {
        store().save(session("KEPT", at("2026-01-01 10:00:00.000"), "first"));
        store().addTerm(term("T1", "Quillet"));
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> holding = false;
        // Holds the store's connection until released, so the writes below have to wait for it.
        std::thread holder([&] {
            store().withConnection([&](SQLite::Database &) {
                holding = true;
                released.wait();
            });
        });
        // Waits until the connection is surely held before any write starts.
        while (!holding)
            std::this_thread::yield();

        // "same id" reuses KEPT's id and "entry gone" updates a missing entry. Both must fail
        // without undoing the four writes that share their commit.
        const QList<std::pair<const char *, std::function<void()>>> writes{
            {"new A", [&] { store().save(session("A", at("2026-01-02 10:00:00.000"), "alpha")); }},
            {"same id", [&] { store().save(session("KEPT", at("2026-01-03 10:00:00.000"), "second")); }},
            {"entry gone", [&] { store().updateTerm(term("GONE", "Quilt")); }},
            {"uses",
             [&] {
                 store().recordTermUse({"Quillet", "Quillet"});
             }},
            {"new B", [&] { store().save(session("B", at("2026-01-04 10:00:00.000"), "beta")); }},
            {"star", [&] { store().setStarred("KEPT", true); }},
        };
        // One slot per write. Each thread fills only its own slot, and they are read only after
        // the joins.
        std::vector<std::optional<StoreError>> outcomes(size_t(writes.size()));
        std::atomic<int> calling = 0;
        std::vector<std::thread> threads;
        for (qsizetype i = 0; i < writes.size(); ++i) {
            threads.emplace_back([&, i] {
                ++calling;
                try {
                    writes[i].second();
                } catch (const StoreError &e) {
                    outcomes[size_t(i)] = e;
                }
            });
        }
        // Every thread must have started before the wait and the release.
        while (calling < writes.size())
            std::this_thread::yield();
        QThread::msleep(300); // for all of them to queue behind the held connection
        // Lets the held call return, so the queued writes can run.
        release.set_value();
        holder.join();
        for (auto &t : threads)
            t.join();

        for (qsizetype i = 0; i < writes.size(); ++i) {
            const QByteArray name = writes[i].first;
            const std::optional<StoreError> &outcome = outcomes[size_t(i)];
            const QByteArray said = name + ": " + (outcome ? outcome->description().toUtf8() : "no error");
            if (name == "same id")
                QVERIFY2(outcome && outcome->resultCode() == SQLITE_CONSTRAINT_PRIMARYKEY, said.constData());
            else if (name == "entry gone")
                QVERIFY2(outcome && outcome->kind() == StoreError::Kind::recordNotFound, said.constData());
            else
                QVERIFY2(!outcome, said.constData());
        }
        const QList<DictationSession> rows = store().fetchSessions(std::nullopt, std::nullopt);
        // The window read lists rows oldest first: KEPT on Jan 1, A on Jan 2, B on Jan 4.
        QCOMPARE(ids(rows), (QStringList{"KEPT", "A", "B"}));
        // KEPT keeps its first text despite the refused duplicate, and carries the star from the
        // "star" write.
        QCOMPARE(rows[0].cleanedText, QStringLiteral("first"));
        QVERIFY(rows[0].starred);
        const QList<DictionaryTerm> terms = store().fetchTerms();
        QCOMPARE(terms.size(), 1);
        QCOMPARE(terms[0].term, QStringLiteral("Quillet"));
        // The two uses recorded while the writes were queued are counted.
        QCOMPARE(terms[0].useCount, 2);
    }

    // Eight threads mix saves, updates, use records, searches and counts on one store at the same
    // time.
    void servesManyThreadsAtOnce()
    {
        constexpr int threads = 8;
        constexpr int perThread = 40;
        std::atomic<int> failures = 0;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i) {
                    try {
                        const QString id = QStringLiteral("%1-%2").arg(t).arg(i);
                        store().save(session(id, QDateTime::currentDateTimeUtc(), "words " + id, {}, {}, 9));
                        store().setTopic(id, "t");
                        // No entry is named "x", so this call matches nothing. It still goes
                        // through the same write path as the other writes.
                        store().recordTermUse({"x"});
                        // The thread's own row contains "words", so an empty result means a read
                        // missed a committed save.
                        if (store()
                                .fetchSessions(QString("words"), std::nullopt, false, HistorySort::newest, 5)
                                .isEmpty())
                            ++failures;
                        if (store().count() < 1)
                            ++failures;
                    } catch (const StoreError &) {
                        ++failures;
                    }
                }
            });
        }
        for (auto &w : workers)
            w.join();
        QCOMPARE(failures.load(), 0);
        // 8 threads × 40 saves: 320 rows.
        QCOMPARE(store().count(), threads * perThread);
        // Every saved row was given a topic, so none is untagged.
        QVERIFY(store().fetchUntaggedSessions(1000).isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
