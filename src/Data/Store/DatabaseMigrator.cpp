#include "Data/Store/DatabaseMigrator.h"

#include "App/Base/Log.h"

#include "Data/Store/SqliteErrors.h"
#include "Data/Store/StoreError.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QElapsedTimer>

#include <string_view>

const std::vector<DatabaseMigrator::Migration> &DatabaseMigrator::migrations()
{
    // Tables are created without an existence test: a table that is already there where the
    // bookkeeping says it is not means the file is not what we think, and the open must fail.
    static const std::vector<Migration> list = {
        {"v1", "CREATE TABLE sessions ("
               "id TEXT PRIMARY KEY NOT NULL, "
               "createdAt DATETIME NOT NULL, "
               "appBundleId TEXT, "
               "appName TEXT, "
               "windowTitle TEXT, "
               "rawText TEXT NOT NULL, "
               "cleanedText TEXT NOT NULL, "
               "cleanupApplied BOOLEAN NOT NULL, "
               "changeRatio DOUBLE NOT NULL, "
               "durationMs INTEGER NOT NULL, "
               "wordCount INTEGER NOT NULL, "
               "wordsPerMinute DOUBLE NOT NULL, "
               "language TEXT NOT NULL, "
               "insertionSucceeded BOOLEAN NOT NULL, "
               "engine TEXT NOT NULL);"
               "CREATE INDEX sessions_on_createdAt ON sessions(createdAt);"},
        {"v2", "CREATE TABLE dictionary ("
               "id TEXT PRIMARY KEY NOT NULL, "
               "term TEXT NOT NULL, "
               "replacement TEXT, "
               "createdAt DATETIME NOT NULL, "
               "source TEXT NOT NULL);"},
        {"v3", "CREATE TABLE appRules ("
               "id TEXT PRIMARY KEY NOT NULL, "
               "bundleId TEXT NOT NULL UNIQUE, "
               "appName TEXT NOT NULL, "
               "cleanupOverride BOOLEAN, "
               "languageOverride TEXT, "
               "createdAt DATETIME NOT NULL);"},
        {"v4-topic", "ALTER TABLE sessions ADD COLUMN topic TEXT;"},
        {"v5-starred", "ALTER TABLE sessions ADD COLUMN starred BOOLEAN NOT NULL DEFAULT 0;"},
        {"v6-dictionary-usage", "ALTER TABLE dictionary ADD COLUMN useCount INTEGER NOT NULL DEFAULT 0;"
                                "ALTER TABLE dictionary ADD COLUMN lastUsedAt DATETIME;"},
        {"v7-app-rule-style", "ALTER TABLE appRules ADD COLUMN styleOverride TEXT;"},
        // The texts a history search looks in, cut into every run of three characters. The table
        // keeps no copy of the texts (it reads them from `sessions` by rowid), so the triggers
        // must hand it the old values of a row being removed; nor positions (a fifth of the
        // size), so it tells which rows hold all of a text's runs, not where. A search only
        // narrows the rows through it and still applies its own LIKE test, so what it finds
        // cannot change.
        {searchIndexMigration,
         "CREATE VIRTUAL TABLE sessions_search USING fts5(cleanedText, rawText, appName, topic, "
         "content='sessions', content_rowid='rowid', tokenize='trigram', detail=none);"
         "INSERT INTO sessions_search(sessions_search) VALUES ('rebuild');"
         "CREATE TRIGGER sessions_search_insert AFTER INSERT ON sessions BEGIN "
         "INSERT INTO sessions_search(rowid, cleanedText, rawText, appName, topic) "
         "VALUES (new.rowid, new.cleanedText, new.rawText, new.appName, new.topic); END;"
         "CREATE TRIGGER sessions_search_update AFTER UPDATE OF cleanedText, rawText, appName, topic ON sessions "
         "BEGIN "
         "INSERT INTO sessions_search(sessions_search, rowid, cleanedText, rawText, appName, topic) "
         "VALUES ('delete', old.rowid, old.cleanedText, old.rawText, old.appName, old.topic); "
         "INSERT INTO sessions_search(rowid, cleanedText, rawText, appName, topic) "
         "VALUES (new.rowid, new.cleanedText, new.rawText, new.appName, new.topic); END;"
         // Last: a store that empties the table drops and makes it again (see searchDeleteTrigger).
         "CREATE TRIGGER sessions_search_delete AFTER DELETE ON sessions BEGIN "
         "INSERT INTO sessions_search(sessions_search, rowid, cleanedText, rawText, appName, topic) "
         "VALUES ('delete', old.rowid, old.cleanedText, old.rawText, old.appName, old.topic); END;",
         true},
    };
    return list;
}

namespace {

bool hasBookkeeping(SQLite::Database &db)
{
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.bind(1, DatabaseMigrator::bookkeepingTable);
    return q.executeStep();
}

bool isKnown(const QString &name)
{
    for (const auto &m : DatabaseMigrator::migrations()) {
        if (name == QLatin1String(m.name))
            return true;
    }
    return false;
}

QStringList readNames(SQLite::Database &db)
{
    QStringList names;
    if (!hasBookkeeping(db))
        return names;
    SQLite::Statement q(db, std::string("SELECT name FROM ") + DatabaseMigrator::bookkeepingTable + " ORDER BY rowid");
    while (q.executeStep())
        names.append(QString::fromUtf8(q.getColumn(0).getText()));
    return names;
}

void refuseUnknown(const QStringList &names)
{
    for (const QString &name : names) {
        if (!isKnown(name)) {
            throw StoreError(StoreError::Kind::newerVersion,
                             QStringLiteral("the database was written by a newer version of Quillet "
                                            "(it records the migration \"%1\", unknown to this one)")
                                 .arg(name));
        }
    }
}

void apply(SQLite::Database &db, const DatabaseMigrator::Migration &m)
{
    db.exec(m.sql);
    SQLite::Statement record(db,
                             std::string("INSERT INTO ") + DatabaseMigrator::bookkeepingTable + " (name) VALUES (?)");
    record.bind(1, m.name);
    record.exec();
}

} // namespace

std::string DatabaseMigrator::searchDeleteTriggerSql()
{
    for (const Migration &m : migrations()) {
        if (std::string_view(m.name) == searchIndexMigration) {
            const std::string text = m.sql;
            return text.substr(text.rfind("CREATE TRIGGER"));
        }
    }
    return {};
}

bool DatabaseMigrator::hasSearchIndex(SQLite::Database &db)
{
    try {
        return readNames(db).contains(QLatin1String(searchIndexMigration));
    } catch (const SQLite::Exception &) {
        return false;
    }
}

QStringList DatabaseMigrator::appliedNames(SQLite::Database &db)
{
    try {
        return readNames(db);
    } catch (const SQLite::Exception &e) {
        throw SqliteErrors::toStoreError(e, db.getHandle());
    }
}

void DatabaseMigrator::refuseNewer(SQLite::Database &db)
{
    refuseUnknown(appliedNames(db));
}

void DatabaseMigrator::migrate(SQLite::Database &db)
{
    try {
        const QStringList before = readNames(db);
        refuseUnknown(before);
        if (before.size() == qsizetype(migrations().size()))
            return; // up to date: open without touching the file
        db.exec(std::string("CREATE TABLE IF NOT EXISTS ") + bookkeepingTable + " (name TEXT PRIMARY KEY NOT NULL)");
        for (const Migration &m : migrations()) {
            if (before.contains(QLatin1String(m.name)))
                continue;
            // Immediate: the check below and the step run under one write lock, so another
            // process migrating the same file at the same moment cannot apply a step twice.
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            const QStringList applied = readNames(db);
            refuseUnknown(applied);
            if (applied.contains(QLatin1String(m.name)))
                continue; // the transaction rolls back with nothing in it
            if (!m.optional) {
                apply(db, m);
                transaction.commit();
                continue;
            }
            // Building the index reads every stored dictation once: worth a line in the log, and
            // not worth a store that will not open when it fails.
            QElapsedTimer timer;
            timer.start();
            const qint64 rows = db.execAndGet("SELECT COUNT(*) FROM sessions").getInt64();
            Log::shared().append(
                QStringLiteral("store: applying %1 over %2 dictations").arg(QLatin1String(m.name)).arg(rows));
            try {
                apply(db, m);
                transaction.commit();
            } catch (const SQLite::Exception &e) {
                // Leaving the loop's scope rolls the step back: the file is as it was before it.
                Log::shared().append(QStringLiteral("store: %1 failed, ").arg(QLatin1String(m.name))
                                     + SqliteErrors::toStoreError(e).description());
                continue;
            }
            Log::shared().append(
                QStringLiteral("store: %1 applied in %2 ms").arg(QLatin1String(m.name)).arg(timer.elapsed()));
        }
    } catch (const SQLite::Exception &e) {
        throw SqliteErrors::toStoreError(e, db.getHandle());
    }
}
