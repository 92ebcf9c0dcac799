#include "support/DamagedIndexes.h"

#include "Data/Store/RecordRows.h"
#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"

#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <stdexcept>

namespace DamagedIndexes {

namespace {

SQLite::Database open(const QString &file)
{
    return SQLite::Database(QFile::encodeName(file).toStdString(), SQLite::OPEN_READWRITE);
}

/// Overwrites the search index's records whose ids `where` picks with bytes it cannot read.
void overwriteSearchRecords(const QString &file, const char *where)
{
    SQLite::Database db = open(file);
    SQLite::Statement blocks(db, std::string("SELECT id, length(block) FROM sessions_search_data WHERE ") + where);
    SQLite::Statement write(db, "UPDATE sessions_search_data SET block = ? WHERE id = ?");
    while (blocks.executeStep()) {
        const QByteArray garbage(blocks.getColumn(1).getInt(), char(0xFF));
        write.bind(1, garbage.constData(), int(garbage.size()));
        write.bind(2, blocks.getColumn(0).getInt64());
        write.exec();
        write.reset();
    }
}

/// Runs `change` on `file` while the schema does not know the index `index`, so that the index
/// is left as it was; the schema then knows it again. `tableSql`, when given, is the table's
/// definition meanwhile.
void behindTheIndex(const QString &file, const char *index, const std::string &change, const std::string &tableSql = {})
{
    std::string root;
    std::string sql;
    std::string table;
    {
        SQLite::Database db = open(file);
        SQLite::Statement q(db, "SELECT rootpage, sql, (SELECT sql FROM sqlite_schema WHERE name = 'sessions') "
                                "FROM sqlite_schema WHERE name = ?");
        q.bind(1, index);
        if (!q.executeStep())
            throw std::runtime_error("no such index");
        root = q.getColumn(0).getString();
        sql = q.getColumn(1).getString();
        table = q.getColumn(2).getString();
        db.exec("PRAGMA writable_schema = ON");
        SQLite::Statement forget(db, "DELETE FROM sqlite_schema WHERE name = ?");
        forget.bind(1, index);
        forget.exec();
        if (!tableSql.empty()) {
            SQLite::Statement redefine(db, "UPDATE sqlite_schema SET sql = ? WHERE name = 'sessions'");
            redefine.bind(1, tableSql);
            redefine.exec();
        }
    }
    {
        SQLite::Database db = open(file); // knows no such index now, so leaves it as it was
        db.exec(change);
    }
    SQLite::Database db = open(file);
    db.exec("PRAGMA writable_schema = ON");
    if (!tableSql.empty()) {
        SQLite::Statement redefine(db, "UPDATE sqlite_schema SET sql = ? WHERE name = 'sessions'");
        redefine.bind(1, table);
        redefine.exec();
    }
    SQLite::Statement back(db, "INSERT INTO sqlite_schema VALUES ('index', ?, 'sessions', ?, ?)");
    back.bind(1, index);
    back.bind(2, static_cast<int64_t>(std::stoll(root)));
    if (sql.empty())
        back.bind(3);
    else
        back.bind(3, sql);
    back.exec();
}

void overwriteIndexPage(const QString &file)
{
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        SQLite::Database db = open(file);
        pageSize = db.execAndGet("PRAGMA page_size").getInt64();
        // The leaf of the newest dates, which every open reads.
        page = db.execAndGet("SELECT pageno FROM dbstat WHERE name = 'sessions_on_createdAt' AND pagetype = 'leaf' "
                             "ORDER BY path DESC LIMIT 1")
                   .getInt64();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize)
        || f.write(QByteArray(int(pageSize), char(0x5A))) != pageSize)
        throw std::runtime_error("cannot overwrite the page");
}

} // namespace

void writeHistory(const QString &file, int count)
{
    SessionStore store(file);
    const QDateTime first(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    store.withConnection([&](SQLite::Database &db) {
        SQLite::Transaction transaction(db);
        SQLite::Statement q(db, std::string("INSERT INTO sessions (") + RecordRows::sessionColumns
                                    + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            RecordRows::bind(q, 1,
                             Dictations::make(QStringLiteral("dictation %1 about the harbour").arg(i), QString(),
                                              first.addSecs(60 * i)));
            q.exec();
            q.reset();
        }
        transaction.commit();
    });
}

void damage(const QString &file, Damage damage)
{
    switch (damage) {
    case Damage::searchRecords: overwriteSearchRecords(file, "id > 10"); break;
    case Damage::searchStructure: overwriteSearchRecords(file, "id = 10"); break;
    case Damage::newestRowLost:
        behindTheIndex(file, "sessions_on_createdAt",
                       "DELETE FROM sessions WHERE rowid = (SELECT max(rowid) FROM sessions)");
        break;
    case Damage::middleRowLost:
        behindTheIndex(file, "sessions_on_createdAt",
                       "DELETE FROM sessions WHERE rowid = (SELECT max(rowid) / 2 FROM sessions)");
        break;
    case Damage::brokenIndexPage: overwriteIndexPage(file); break;
    case Damage::pageNeverUsed: {
        // A table of one page that the schema then forgets: its page stays, no longer any table's.
        open(file).exec("CREATE TABLE scratch (x); INSERT INTO scratch VALUES (1)");
        SQLite::Database db = open(file);
        db.exec("PRAGMA writable_schema = ON");
        db.exec("DELETE FROM sqlite_schema WHERE name = 'scratch'");
        break;
    }
    case Damage::duplicateRow: {
        // The id's own index forgotten, the table must not ask for it meanwhile.
        std::string table;
        {
            SQLite::Database db = open(file);
            table = db.execAndGet("SELECT sql FROM sqlite_schema WHERE name = 'sessions'").getString();
        }
        const std::string key = "id TEXT PRIMARY KEY NOT NULL";
        table.replace(table.find(key), key.size(), "id TEXT NOT NULL");
        behindTheIndex(file, "sqlite_autoindex_sessions_1",
                       "INSERT INTO sessions SELECT * FROM sessions WHERE rowid = 1", table);
        break;
    }
    }
}

QStringList ids(const QString &file)
{
    // Read and write, so that closing it leaves no log beside the file, as a read-only one would.
    SQLite::Database db = open(file);
    SQLite::Statement q(db, "SELECT id FROM sessions NOT INDEXED ORDER BY rowid");
    QStringList found;
    while (q.executeStep())
        found << QString::fromUtf8(q.getColumn(0).getText());
    return found;
}

void writeRecordings(const QString &folder, const QStringList &ids, qint64 age)
{
    QDir().mkpath(folder);
    const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-age);
    for (const QString &id : ids) {
        QFile file(QDir(folder).filePath(id + QStringLiteral(".caf")));
        if (!file.open(QIODevice::WriteOnly) || file.write("recording of " + id.toUtf8()) < 0)
            throw std::runtime_error("cannot write a recording");
        // Dated once written: the write still buffered would date it now.
        file.close();
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(then, QFileDevice::FileModificationTime))
            throw std::runtime_error("cannot date a recording");
    }
}

} // namespace DamagedIndexes
