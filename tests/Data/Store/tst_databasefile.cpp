// Opening the database file: migrations from any earlier state, and files that must be refused
// without being changed.

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Records/StoredDate.h"
#include "Data/Store/HistoryOpen.h"
#include "Data/Store/SessionStore.h"
#include "support/DamagedIndexes.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <sqlite3.h>

#include <cerrno>

#include <unistd.h>

namespace {

/// The system's own VFS, except that a write-ahead log cannot be opened while `failure` is set:
/// the open fails as the system would fail it, with that errno (a full quota, a full disk, a
/// failing disk), which no file system of the test's can be made to give.
struct FailingLogVfs
{
    static inline int failure = 0;
    static inline sqlite3_vfs *system = nullptr;
    static inline sqlite3_vfs vfs{};

    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        if (failure != 0 && (flags & SQLITE_OPEN_WAL)) {
            file->pMethods = nullptr;
            errno = failure;
            return SQLITE_CANTOPEN;
        }
        return system->xOpen(system, name, file, flags, outFlags);
    }

    /// Makes it the default VFS, for as long as `errorNumber` is set.
    static void failWith(int errorNumber)
    {
        if (!system) {
            system = sqlite3_vfs_find(nullptr);
            vfs = *system;
            vfs.zName = "failing-log";
            vfs.xOpen = &FailingLogVfs::open;
            sqlite3_vfs_register(&vfs, 1);
        }
        failure = errorNumber;
    }
};

// The schema as builds before this one wrote it, one step per migration name.
const char *const kOldSteps[][2] = {
    {"v1", "CREATE TABLE sessions (id TEXT PRIMARY KEY NOT NULL, createdAt DATETIME NOT NULL, appBundleId TEXT, "
           "appName TEXT, windowTitle TEXT, rawText TEXT NOT NULL, cleanedText TEXT NOT NULL, cleanupApplied BOOLEAN "
           "NOT NULL, changeRatio DOUBLE NOT NULL, durationMs INTEGER NOT NULL, wordCount INTEGER NOT NULL, "
           "wordsPerMinute DOUBLE NOT NULL, language TEXT NOT NULL, insertionSucceeded BOOLEAN NOT NULL, engine TEXT "
           "NOT NULL); CREATE INDEX sessions_on_createdAt ON sessions(createdAt);"
           "INSERT INTO sessions VALUES ('0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F60', '2025-05-01 08:00:00.250', 'org.x', "
           "'X', NULL, 'raw', 'clean', 1, 0.5, 1200, 1, 50.0, 'en_US', 1, 'apple');"},
    {"v2", "CREATE TABLE dictionary (id TEXT PRIMARY KEY NOT NULL, term TEXT NOT NULL, replacement TEXT, createdAt "
           "DATETIME NOT NULL, source TEXT NOT NULL);"
           "INSERT INTO dictionary VALUES ('T1', 'Quillet', NULL, '2025-05-01 08:00:00.000', 'manual');"},
    {"v3", "CREATE TABLE appRules (id TEXT PRIMARY KEY NOT NULL, bundleId TEXT NOT NULL UNIQUE, appName TEXT NOT "
           "NULL, cleanupOverride BOOLEAN, languageOverride TEXT, createdAt DATETIME NOT NULL);"
           "INSERT INTO appRules VALUES ('R1', 'org.mail', 'Mail', 0, NULL, '2025-05-01 08:00:00.000');"},
    {"v4-topic", "ALTER TABLE sessions ADD COLUMN topic TEXT;"},
    {"v5-starred", "ALTER TABLE sessions ADD COLUMN starred BOOLEAN NOT NULL DEFAULT 0;"},
    {"v6-dictionary-usage", "ALTER TABLE dictionary ADD COLUMN useCount INTEGER NOT NULL DEFAULT 0;"
                            "ALTER TABLE dictionary ADD COLUMN lastUsedAt DATETIME;"},
    {"v7-app-rule-style", "ALTER TABLE appRules ADD COLUMN styleOverride TEXT;"},
};

const QStringList kAllNames = {
    "v1", "v2", "v3", "v4-topic", "v5-starred", "v6-dictionary-usage", "v7-app-rule-style", "v8-search-index"};

// Writes a database as an earlier build left it: the first `steps` migrations with their rows.
void writeOldDatabase(const QString &file, int steps, const QStringList &extraNames = {})
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE quillet_migrations (name TEXT PRIMARY KEY NOT NULL)");
    for (int i = 0; i < steps; ++i) {
        db.exec(kOldSteps[i][1]);
        SQLite::Statement q(db, "INSERT INTO quillet_migrations VALUES (?)");
        q.bind(1, kOldSteps[i][0]);
        q.exec();
    }
    for (const QString &name : extraNames) {
        SQLite::Statement q(db, "INSERT INTO quillet_migrations VALUES (?)");
        q.bind(1, name.toStdString());
        q.exec();
    }
}

QStringList recordedNames(const QString &file)
{
    SQLite::Database db(file.toStdString());
    SQLite::Statement q(db, "SELECT name FROM quillet_migrations ORDER BY rowid");
    QStringList names;
    while (q.executeStep())
        names << QString::fromStdString(q.getColumn(0).getString());
    return names;
}

QStringList schemaNames(SQLite::Database &db, const char *type)
{
    SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = ? ORDER BY name");
    q.bind(1, type);
    QStringList names;
    while (q.executeStep())
        names << QString::fromStdString(q.getColumn(0).getString());
    return names;
}

/// Every schema object with its statement, and every row of the data tables: what a failed step
/// must leave as it found it.
QStringList contents(const QString &file)
{
    SQLite::Database db(file.toStdString());
    QStringList out;
    for (const char *query : {"SELECT type, name, sql FROM sqlite_master ORDER BY name",
                              "SELECT * FROM sessions ORDER BY id", "SELECT * FROM quillet_migrations ORDER BY name"}) {
        SQLite::Statement q(db, query);
        while (q.executeStep()) {
            QStringList row;
            for (int c = 0; c < q.getColumnCount(); ++c)
                row << QString::fromStdString(q.getColumn(c).getString());
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

/// The index's own check of every entry against the rows of `sessions`.
bool searchIndexInStep(SQLite::Database &db)
{
    try {
        db.exec("INSERT INTO sessions_search(sessions_search, rank) VALUES ('integrity-check', 1)");
        return true;
    } catch (const SQLite::Exception &e) {
        qWarning("%s", e.what());
        return false;
    }
}

QStringList columns(SQLite::Database &db, const char *table)
{
    SQLite::Statement q(db, std::string("PRAGMA table_info(") + table + ")");
    QStringList names;
    while (q.executeStep())
        names << QString::fromStdString(q.getColumn(1).getString());
    return names;
}

QByteArray fingerprint(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

DictationSession session(const QString &id, const QString &text)
{
    return DictationSession{
        id,   QDateTime::currentDateTimeUtc(), {}, {},   {}, text, text, false, 0, 1000, 1, 60, QStringLiteral("en_US"),
        true, QStringLiteral("apple"),         {}, false};
}

} // namespace

class TestDatabaseFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void aNewFileGetsTheWholeSchema()
    {
        const QString file = path(QStringLiteral("sub/folder/new.sqlite")); // missing folders are made
        {
            SessionStore store(file);
        }
        QCOMPARE(recordedNames(file), kAllNames);

        SQLite::Database db(file.toStdString());
        SQLite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        QStringList names;
        while (tables.executeStep())
            names << QString::fromStdString(tables.getColumn(0).getString());
        QCOMPARE(names, QStringList({"appRules", "dictionary", "quillet_migrations", "sessions", "sessions_search",
                                     "sessions_search_config", "sessions_search_data", "sessions_search_docsize",
                                     "sessions_search_idx"}));
        QCOMPARE(schemaNames(db, "trigger"),
                 QStringList({"sessions_search_delete", "sessions_search_insert", "sessions_search_update"}));
        QCOMPARE(columns(db, "sessions"),
                 QStringList({"id", "createdAt", "appBundleId", "appName", "windowTitle", "rawText", "cleanedText",
                              "cleanupApplied", "changeRatio", "durationMs", "wordCount", "wordsPerMinute", "language",
                              "insertionSucceeded", "engine", "topic", "starred"}));
        QCOMPARE(columns(db, "dictionary"),
                 QStringList({"id", "term", "replacement", "createdAt", "source", "useCount", "lastUsedAt"}));
        QCOMPARE(columns(db, "appRules"), QStringList({"id", "bundleId", "appName", "cleanupOverride",
                                                       "languageOverride", "createdAt", "styleOverride"}));
        QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = "
                               "'sessions_on_createdAt' AND tbl_name = 'sessions'")
                     .getInt(),
                 1);

        // A second open changes nothing.
        const QByteArray before = fingerprint(file);
        {
            SessionStore again(file);
        }
        QCOMPARE(fingerprint(file), before);
    }

    void anEarlierFileIsBroughtUpToDate_data()
    {
        QTest::addColumn<int>("applied");
        QTest::newRow("v1") << 1;
        QTest::newRow("v1 to v2") << 2;
        QTest::newRow("v1 to v3") << 3;
        QTest::newRow("v1 to v4") << 4;
        QTest::newRow("v1 to v5") << 5;
        QTest::newRow("v1 to v6") << 6;
        QTest::newRow("all seven") << 7;
    }

    void anEarlierFileIsBroughtUpToDate()
    {
        QFETCH(int, applied);
        const QString file = path(QStringLiteral("old-%1.sqlite").arg(applied));
        writeOldDatabase(file, applied);

        SessionStore store(file);
        QCOMPARE(recordedNames(file), kAllNames);

        const QList<DictationSession> sessions = store.fetchSessions(std::nullopt, std::nullopt);
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].topic, std::nullopt);
        QCOMPARE(sessions[0].starred, false);
        QCOMPARE(sessions[0].rawText, QStringLiteral("raw"));
        QCOMPARE(StoredDate::toText(sessions[0].createdAt), QStringLiteral("2025-05-01 08:00:00.250"));

        // The rows stored before the index existed are found through it.
        for (const QString &text : {QStringLiteral("raw"), QStringLiteral("CLEAN"), QStringLiteral("lea")})
            QCOMPARE(store.fetchSessions(text, std::nullopt, false, HistorySort::newest, 10).size(), 1);
        QVERIFY(store.fetchSessions(QStringLiteral("absent"), std::nullopt, false, HistorySort::newest, 10).isEmpty());
        store.withConnection([](SQLite::Database &db) { QVERIFY(searchIndexInStep(db)); });

        const QList<DictionaryTerm> terms = store.fetchTerms();
        QCOMPARE(terms.size(), applied >= 2 ? 1 : 0);
        if (applied >= 2) {
            QCOMPARE(terms[0].useCount, 0);
            QCOMPARE(terms[0].lastUsedAt, std::nullopt);
        }

        const QList<AppRule> rules = store.fetchAppRules();
        QCOMPARE(rules.size(), applied >= 3 ? 1 : 0);
        if (applied >= 3) {
            QCOMPARE(rules[0].cleanupOverride, std::optional<bool>(false));
            QCOMPARE(rules[0].styleOverride, std::nullopt);
        }

        // The migrated file takes new rows with every column.
        store.save(session(QStringLiteral("B0000000-0000-0000-0000-000000000000"), QStringLiteral("new")));
        QCOMPARE(store.count(), 2);
    }

    void aFailedMigrationKeepsTheStepsBeforeIt()
    {
        // A sessions table that already has `starred`: v4 applies, v5 cannot.
        const QString file = path(QStringLiteral("half.sqlite"));
        writeOldDatabase(file, 3);
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("ALTER TABLE sessions ADD COLUMN starred BOOLEAN");
        }
        try {
            SessionStore store(file);
            QFAIL("the open should have failed");
        } catch (const StoreError &e) {
            QVERIFY2(e.description().contains(QLatin1String("duplicate column")), qPrintable(e.description()));
        }
        QCOMPARE(recordedNames(file), kAllNames.mid(0, 4));
    }

    void aSearchIndexThatCannotBeBuiltLeavesTheFileAsItWas()
    {
        // A table of the index's name already there: the step fails after the earlier ones.
        const QString file = path(QStringLiteral("no-index.sqlite"));
        writeOldDatabase(file, 7);
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("CREATE TABLE sessions_search_idx (kept TEXT); INSERT INTO sessions_search_idx VALUES ('mine')");
        }
        const QStringList before = contents(file);
        LogCapture log;
        {
            SessionStore store(file);
            QCOMPARE(contents(file), before);
            const QStringList lines = log.lines();
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], QStringLiteral("store: applying v8-search-index over 1 dictations"));
            QVERIFY2(lines[1].startsWith(QLatin1String("store: v8-search-index failed, SQLite error 1: ")),
                     qPrintable(lines[1]));

            // Searches scan instead, with the same results; writes go on.
            QCOMPARE(store.fetchSessions(QStringLiteral("RAW"), std::nullopt, false, HistorySort::newest, 10).size(),
                     1);
            store.save(session(QStringLiteral("B0000000-0000-0000-0000-000000000000"), QStringLiteral("new raw")));
            QCOMPARE(store.fetchSessions(QStringLiteral("raw"), std::nullopt, false, HistorySort::newest, 10).size(),
                     2);
            store.deleteAllSessions();
            QCOMPARE(store.count(), 0);
        }

        // Once the obstacle is gone, the next open builds the index.
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DROP TABLE sessions_search_idx");
        }
        SessionStore store(file);
        QCOMPARE(recordedNames(file), kAllNames);
        store.save(session(QStringLiteral("C0000000-0000-0000-0000-000000000000"), QStringLiteral("found again")));
        QCOMPARE(store.fetchSessions(QStringLiteral("AGAIN"), std::nullopt, false, HistorySort::newest, 10).size(), 1);
    }

    void filesThatCannotBeOpenedAreLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not SQLite") << "text"
                                    << "not a database";
        QTest::newRow("cut inside the first page") << "header"
                                                   << "malformed";
        QTest::newRow("cut in half") << "half"
                                     << "malformed";
        QTest::newRow("newer schema") << "newer"
                                      << "v8-something";
        QTest::newRow("newer schema, older steps missing") << "newerPartial"
                                                           << "v9-later";
    }

    void filesThatCannotBeOpenedAreLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString file = path(QStringLiteral("bad-%1.sqlite").arg(kind));
        if (kind == QLatin1String("text")) {
            writeBytes(file, QByteArray("These are my notes, not a database.\n").repeated(200));
        } else if (kind == QLatin1String("newer")) {
            writeOldDatabase(file, 7, {QStringLiteral("v8-something")});
        } else if (kind == QLatin1String("newerPartial")) {
            writeOldDatabase(file, 3, {QStringLiteral("v9-later")});
        } else {
            {
                SessionStore store(file);
                for (int i = 0; i < 300; ++i)
                    store.save(session(QStringLiteral("%1").arg(i), QString(400, QLatin1Char('x'))));
            }
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 100000);
            QVERIFY(f.resize(kind == QLatin1String("header") ? 50 : size / 2));
        }
        const QByteArray before = fingerprint(file);

        try {
            SessionStore store(file);
            QFAIL("the open should have failed");
        } catch (const StoreError &e) {
            QVERIFY2(e.description().contains(reason, Qt::CaseInsensitive), qPrintable(e.description()));
        }
        QCOMPARE(fingerprint(file), before);
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }

    // SQLite calls only ENOSPC a full disk; a quota's EDQUOT reaches it as an I/O error, and
    // statvfs does not see quotas. The system's own error behind the failed open says which.
    void theSystemsErrorSaysWhyAHistoryDidNotOpen_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("quota");
        QTest::addColumn<QString>("why");
        QTest::newRow("a full quota") << int(EDQUOT) << true << true << QStringLiteral("your disk quota is used up");
        QTest::newRow("a full disk") << int(ENOSPC) << true << false << QStringLiteral("the disk is full");
        QTest::newRow("a failing disk") << int(EIO) << false << false << QStringLiteral("unable to open");
    }

    void theSystemsErrorSaysWhyAHistoryDidNotOpen()
    {
        QFETCH(int, error);
        QFETCH(bool, full);
        QFETCH(bool, quota);
        QFETCH(QString, why);
        const QString folder = path(QStringLiteral("quota-%1").arg(error));
        const QString file = QDir(folder).filePath(QStringLiteral("quillet.sqlite"));
        QVERIFY(QDir().mkpath(folder));
        {
            SessionStore store(file);
            store.save(session(QStringLiteral("F0000000-0000-0000-0000-000000000000"), QStringLiteral("kept")));
        }
        const QByteArray before = fingerprint(file);

        FailingLogVfs::failWith(error);
        HistoryOpen::Outcome opened = HistoryOpen::open(file, QDir(folder).filePath(QStringLiteral("Recordings")));
        FailingLogVfs::failWith(0);
        QVERIFY(!opened.store);
        QVERIFY(opened.notice);
        QCOMPARE(opened.notice->kind, HistoryOpen::Notice::Kind::notOpened);
        QVERIFY2(opened.notice->diskFull == full, qPrintable(opened.notice->why));
        QCOMPARE(opened.notice->quotaFull, quota);
        QVERIFY2(opened.notice->why.contains(why), qPrintable(opened.notice->why));
        QCOMPARE(fingerprint(file), before);
    }

    // A mended copy that cannot take the damaged file's place this launch (here a folder where
    // the history's rollback journal would be, which the swap clears first) leaves the file as it
    // is and says only that: what the finished swap will tell waits for the launch that finishes it.
    void aSwapThatCannotFinishSaysOnlyThat()
    {
        const QString folder = path(QStringLiteral("swap"));
        const QString file = QDir(folder).filePath(QStringLiteral("quillet.sqlite"));
        const QString recordings = QDir(folder).filePath(QStringLiteral("Recordings"));
        QVERIFY(QDir().mkpath(folder));
        DamagedIndexes::writeHistory(file, 30);
        DamagedIndexes::writeRecordings(recordings, DamagedIndexes::ids(file), 3600);
        DamagedIndexes::damage(file, DamagedIndexes::Damage::newestRowLost);
        const QString inTheWay = file + QStringLiteral("-journal");
        HistoryOpen::setSwapStep([&inTheWay](const QString &step) {
            if (step == QLatin1String("replace"))
                QDir().mkpath(inTheWay + QStringLiteral("/x"));
        });
        const HistoryOpen::Outcome cut = HistoryOpen::open(file, recordings);
        HistoryOpen::setSwapStep({});
        QVERIFY(!cut.store);
        QCOMPARE(cut.toTell().size(), size_t(1));
        QCOMPARE(cut.toTell()[0].kind, HistoryOpen::Notice::Kind::notMended);

        QVERIFY(QDir(inTheWay).removeRecursively());
        const HistoryOpen::Outcome finished = HistoryOpen::open(file, recordings);
        QVERIFY(finished.store);
        QCOMPARE(finished.store->count(), qint64(29));
        const std::vector<HistoryOpen::Notice> told = finished.toTell();
        QCOMPARE(told.size(), size_t(1));
        QCOMPARE(told[0].kind, HistoryOpen::Notice::Kind::rowsLost);
        QCOMPARE(told[0].dictationsLost, qint64(1));
    }

    // A history whose rows cannot be read, and whose recordings can neither go aside with it (a
    // link to where the user keeps them) nor be held (something in each place a hold could go):
    // no new history may start, and the kept name given to it is taken back, so nothing says it
    // was kept, and the next launch does not take it for a keep cut short.
    void aKeepThatCannotHoldTheRecordingsTakesItsNameBack()
    {
        const QString folder = path(QStringLiteral("no-hold"));
        const QString file = QDir(folder).filePath(QStringLiteral("quillet.sqlite"));
        const QString recordings = QDir(folder).filePath(QStringLiteral("Recordings"));
        const QString elsewhere = path(QStringLiteral("no-hold-recordings"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(elsewhere, recordings));
        writeBytes(QDir(elsewhere).filePath(QStringLiteral("0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F60.caf")), "caff");
        const QByteArray garbage = QByteArray("These are my notes, not a database.\n").repeated(100);
        writeBytes(file, garbage);
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
        const QString tag = QStringLiteral(".damaged-2026-12-14T093000Z");
        QVERIFY(
            QDir().mkpath(QDir(recordings).filePath(QStringLiteral(".recordings-of") + tag + QStringLiteral("/x"))));
        QVERIFY(QDir().mkpath(file + QStringLiteral(".recordings-of") + tag + QStringLiteral("/x")));

        const HistoryOpen::Outcome opened = HistoryOpen::open(file, recordings, now);
        QVERIFY(!opened.store);
        QCOMPARE(opened.toTell().size(), size_t(1));
        QCOMPARE(opened.toTell()[0].kind, HistoryOpen::Notice::Kind::notMended);
        QVERIFY2(opened.toTell()[0].why.contains(QStringLiteral("could not be held")),
                 qPrintable(opened.toTell()[0].why));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("quillet.sqlite.damaged-*")}, QDir::Files), QStringList());
        QCOMPARE(fingerprint(file), QCryptographicHash::hash(garbage, QCryptographicHash::Sha256));
    }

    // Files that a read would change before the damage in them is found: a file of no pages
    // beside its log (SQLite drops such a log at the first read), a history still the kept file
    // of a keep cut short that is empty or has a rollback journal (played into both names by a
    // read). Each is kept aside exactly as found, and a new history starts. A link under a kept
    // name is no kept file: the history it leads to opens as it is.
    void whatAReadWouldChangeIsKeptAsItIs_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("kept");
        QTest::newRow("an empty file beside its log") << QStringLiteral("empty beside a log") << true;
        QTest::newRow("a keep cut short, the file empty") << QStringLiteral("kept, empty") << true;
        QTest::newRow("a keep cut short, a journal beside") << QStringLiteral("kept, journal") << true;
        QTest::newRow("a link under a kept name") << QStringLiteral("link") << false;
    }

    void whatAReadWouldChangeIsKeptAsItIs()
    {
        QFETCH(QString, state);
        QFETCH(bool, kept);
        const QString folder = path(QStringLiteral("unread ") + QString::fromLatin1(QTest::currentDataTag()));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("quillet.sqlite"));
        const QString keptName = file + QStringLiteral(".damaged-2026-12-13T201500Z");
        const QString recordings = QDir(folder).filePath(QStringLiteral("Recordings"));
        {
            SessionStore store(file);
            store.save(session(QStringLiteral("A0000000-0000-0000-0000-000000000000"), QStringLiteral("kept")));
        }
        QByteArray log;
        {
            // A dictation in the log alone, as a launch that died before a checkpoint leaves it.
            auto db = SessionStore::connectTo(file, 0, 1000);
            sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            db->exec("INSERT INTO dictionary (id, term, createdAt, source) VALUES ('T1', 'Quillet', "
                     "'2026-12-13 10:00:00.000', 'manual')");
            QFile wal(file + QStringLiteral("-wal"));
            QVERIFY(wal.open(QIODevice::ReadOnly));
            log = wal.readAll();
            QVERIFY(log.size() > 0);
        }
        const auto link = [](const QString &from, const QString &to) {
            return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        };
        QFile::remove(file + QStringLiteral("-shm"));
        if (state.startsWith(QLatin1String("empty")) || state == QLatin1String("kept, empty"))
            QVERIFY(QFile(file).resize(0));
        if (state.startsWith(QLatin1String("kept, "))) {
            QVERIFY(link(file, keptName));
            QVERIFY(link(file + QStringLiteral("-wal"), keptName + QStringLiteral("-wal")));
            QVERIFY(QFile::remove(file + QStringLiteral("-wal")));
        }
        if (state == QLatin1String("kept, journal"))
            writeBytes(file + QStringLiteral("-journal"), QByteArray("a journal a read would play").repeated(20));
        if (state == QLatin1String("link"))
            QVERIFY(QFile::link(file, keptName));
        const QString found = state.startsWith(QLatin1String("kept, ")) ? keptName : file;
        const QByteArray before = fingerprint(found);
        const QByteArray journal = fingerprint(file + QStringLiteral("-journal"));

        const HistoryOpen::Outcome opened =
            HistoryOpen::open(file, recordings, QDateTime(QDate(2026, 12, 13), QTime(20, 15), Qt::UTC));
        QVERIFY(opened.store);
        const std::vector<HistoryOpen::Notice> told = opened.toTell();
        if (!kept) {
            QCOMPARE(told.size(), size_t(0));
            QCOMPARE(opened.store->count(), qint64(1));
            QVERIFY(QFileInfo(keptName).isSymLink());
            return;
        }
        QCOMPARE(told.size(), size_t(1));
        QCOMPARE(told[0].kind, HistoryOpen::Notice::Kind::keptDamaged);
        QCOMPARE(told[0].file, keptName);
        QCOMPARE(fingerprint(keptName), before);
        QCOMPARE(fingerprint(keptName + QStringLiteral("-wal")),
                 QCryptographicHash::hash(log, QCryptographicHash::Sha256));
        QCOMPARE(fingerprint(keptName + QStringLiteral("-journal")), journal);
        QCOMPARE(opened.store->count(), qint64(0));
    }

    void sharedStoreStartsAnewOverAnUnreadableFile()
    {
        // The process-wide store over the data folder; this test owns its XDG_DATA_HOME.
        QVERIFY(AppPaths::ensureDataFolder());
        const QString file = AppPaths::databaseFile();
        const QByteArray garbage = QByteArray("PK\x03\x04 an archive, not a database").repeated(100);
        writeBytes(file, garbage);
        // A recording of the damaged history: it goes with the kept file, not into the new history.
        QVERIFY(AppPaths::ensurePrivateFolder(AppPaths::recordingsFolder()));
        const QString recording = QStringLiteral("/0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F60.caf");
        writeBytes(AppPaths::recordingsFolder() + recording, "caff");

        SessionStore *store = SessionStore::shared();
        QVERIFY(store);
        QCOMPARE(SessionStore::shared(), store); // opened once
        const std::vector<HistoryOpen::Notice> notices = HistoryOpen::sharedNotices();
        QCOMPARE(notices.size(), size_t(1));
        const std::optional<HistoryOpen::Notice> notice = notices.front();
        QCOMPARE(notice->kind, HistoryOpen::Notice::Kind::keptDamaged);
        QCOMPARE(QFileInfo(notice->file).path(), QFileInfo(file).path());
        QVERIFY2(QFileInfo(notice->file).fileName().startsWith(QLatin1String("quillet.sqlite.damaged-")),
                 qPrintable(notice->file));
        QCOMPARE(fingerprint(notice->file), QCryptographicHash::hash(garbage, QCryptographicHash::Sha256));
        const QString mark = QFileInfo(notice->file).fileName().mid(QStringLiteral("quillet.sqlite").size());
        QVERIFY(QFile::exists(AppPaths::recordingsFolder() + mark + recording));
        QVERIFY(!QFile::exists(AppPaths::recordingsFolder() + recording));
        Log::shared().waitForIdle();
        const QString log = TestSupport::readText(AppPaths::logFile());
        QVERIFY2(log.contains(QLatin1String(" store: open failed, SQLite error 26: file is not a database")),
                 qPrintable(log));

        store->save(session(QStringLiteral("E0000000-0000-0000-0000-000000000000"), QStringLiteral("kept")));
        QCOMPARE(store->count(), 1);
    }

    void backupAndRestoreHoldTheConnection()
    {
        const QString file = path(QStringLiteral("live.sqlite"));
        const QString copy = path(QStringLiteral("copy.sqlite"));
        SessionStore store(file);
        store.save(session(QStringLiteral("A"), QStringLiteral("one")));
        store.withConnection([&](SQLite::Database &db) {
            SQLite::Statement q(db, "VACUUM INTO ?");
            q.bind(1, copy.toStdString());
            q.exec();
        });
        store.save(session(QStringLiteral("B"), QStringLiteral("two")));
        QCOMPARE(store.count(), 2);

        // Restore the copy in place of the live file.
        QVERIFY(store.withConnectionClosed([&] {
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::copy(copy, file));
        }));
        QCOMPARE(store.count(), 1);

        // A restored file that cannot be opened leaves the store closed, and the file as it is.
        const QByteArray garbage("garbage garbage garbage garbage garbage garbage garbage garbage garbage garbage");
        QVERIFY(!store.withConnectionClosed([&] { writeBytes(file, garbage); }));
        QCOMPARE(store.count(), 0);
        QVERIFY(store.fetchTerms().isEmpty());
        try {
            store.save(session(QStringLiteral("C"), QStringLiteral("three")));
            QFAIL("a closed store must refuse writes");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::closed);
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, store.withConnection([](SQLite::Database &) {}));
        QCOMPARE(fingerprint(file), QCryptographicHash::hash(garbage, QCryptographicHash::Sha256));

        // What the restore step throws comes out after the reopen.
        writeBytes(file, {});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 store.withConnectionClosed([] { throw std::runtime_error("copy failed"); }));
        QCOMPARE(store.count(), 0);
        store.save(session(QStringLiteral("D"), QStringLiteral("four")));
        QCOMPARE(store.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
