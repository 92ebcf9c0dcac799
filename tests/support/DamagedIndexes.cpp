#include "support/DamagedIndexes.h"

#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"

#include <QDateTime>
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

void deleteNewestBehindTheIndex(const QString &file)
{
    std::string root;
    std::string sql;
    {
        SQLite::Database db = open(file);
        SQLite::Statement q(db, "SELECT rootpage, sql FROM sqlite_schema WHERE name = 'sessions_on_createdAt'");
        if (!q.executeStep())
            throw std::runtime_error("no date index");
        root = q.getColumn(0).getString();
        sql = q.getColumn(1).getString();
        db.exec("PRAGMA writable_schema = ON");
        db.exec("DELETE FROM sqlite_schema WHERE name = 'sessions_on_createdAt'");
    }
    {
        SQLite::Database db = open(file); // knows no date index now, so leaves it as it was
        db.exec("DELETE FROM sessions WHERE rowid = (SELECT max(rowid) FROM sessions)");
    }
    SQLite::Database db = open(file);
    db.exec("PRAGMA writable_schema = ON");
    SQLite::Statement back(db, "INSERT INTO sqlite_schema VALUES ('index', 'sessions_on_createdAt', 'sessions', ?, ?)");
    back.bind(1, static_cast<int64_t>(std::stoll(root)));
    back.bind(2, sql);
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
    for (int i = 0; i < count; ++i)
        store.save(Dictations::make(QStringLiteral("dictation %1 about the harbour").arg(i), QString(),
                                    first.addSecs(60 * i)));
}

void damage(const QString &file, Damage damage)
{
    switch (damage) {
    case Damage::searchRecords: overwriteSearchRecords(file, "id > 10"); break;
    case Damage::searchStructure: overwriteSearchRecords(file, "id = 10"); break;
    case Damage::entryWithoutRow: deleteNewestBehindTheIndex(file); break;
    case Damage::brokenIndexPage: overwriteIndexPage(file); break;
    }
}

} // namespace DamagedIndexes
