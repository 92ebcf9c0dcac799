#include "Data/Store/DatabaseMigrator.h"

#include "Data/Store/SqliteErrors.h"
#include "Data/Store/StoreError.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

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
            throw StoreError(StoreError::Kind::database,
                             QStringLiteral("the database was written by a newer version of Quillet "
                                            "(it records the migration \"%1\", unknown to this one)")
                                 .arg(name));
        }
    }
}

} // namespace

QStringList DatabaseMigrator::appliedNames(SQLite::Database &db)
{
    try {
        return readNames(db);
    } catch (const SQLite::Exception &e) {
        throw SqliteErrors::toStoreError(e);
    }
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
            db.exec(m.sql);
            SQLite::Statement record(db, std::string("INSERT INTO ") + bookkeepingTable + " (name) VALUES (?)");
            record.bind(1, m.name);
            record.exec();
            transaction.commit();
        }
    } catch (const SQLite::Exception &e) {
        throw SqliteErrors::toStoreError(e);
    }
}
