#include "Data/Store/DamagedDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QStringList>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace DamagedDatabase {

namespace {

// SQLite's names for the files beside a database, in the order they are moved.
const char *const kSideSuffixes[] = {"-wal", "-shm", "-journal"};
// What a kept file's name adds to the database's, and the mark a recordings folder that could not
// go with it carries: ".recordings-of" followed by that addition.
const QString kKeptMark = QStringLiteral(".damaged-");
const QString kHeldMark = QStringLiteral(".recordings-of");

bool present(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

/// Reads `query`'s first row whole, so every page it stands on is read.
void readFirstRow(SQLite::Database &db, const char *query)
{
    SQLite::Statement q(db, query);
    if (q.executeStep()) {
        for (int c = 0; c < q.getColumnCount(); ++c)
            (void)q.getColumn(c).getText();
    }
}

/// `name` as SQL reads a name: names read from a file can then only ever name something.
QString quotedName(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

/// The columns of `table` in the attached database `schema`, in order; none when it has no such table.
QStringList columnsOf(SQLite::Database &db, const char *schema, const char *table)
{
    SQLite::Statement q(db, std::string("SELECT name FROM pragma_table_info(?, ?)"));
    q.bind(1, table);
    q.bind(2, schema);
    QStringList columns;
    while (q.executeStep())
        columns << QString::fromUtf8(q.getColumn(0).getText());
    return columns;
}

/// Reads every row of `table` whole, without an index, so that every page holding its rows is read.
void readEveryRow(SQLite::Database &db, const QString &table)
{
    SQLite::Statement q(
        db,
        QString(QStringLiteral("SELECT * FROM ") + quotedName(table) + QStringLiteral(" NOT INDEXED")).toStdString());
    while (q.executeStep()) {
        for (int c = 0; c < q.getColumnCount(); ++c)
            (void)q.getColumn(c).getBytes();
    }
}

/// Reads where a save or a page's read goes and writes a row into each table; the caller rolls
/// the rows back.
void probe(SQLite::Database &db, bool searchIndexed)
{
    // An open only reads the schema and the migration names; a file cut short or overwritten in
    // the middle shows itself only where a save or a page's read goes. Those places, and no more:
    // the newest and oldest rows (with every text they hold), the end of each table and index
    // where the next row goes, and the search index's own records.
    readFirstRow(db, "SELECT * FROM sessions ORDER BY createdAt DESC LIMIT 1");
    readFirstRow(db, "SELECT * FROM sessions ORDER BY createdAt ASC LIMIT 1");
    if (searchIndexed)
        readFirstRow(db, "SELECT rowid FROM sessions_search WHERE sessions_search MATCH '\"qzx\"' LIMIT 1");
    // Ids no record of ours can have (ours are upper-case UUIDs).
    db.exec("INSERT INTO sessions (id, createdAt, rawText, cleanedText, cleanupApplied, changeRatio, durationMs, "
            "wordCount, wordsPerMinute, language, insertionSucceeded, engine) VALUES ('quillet-open-check', "
            "'9999-12-31 23:59:59.999', 'open check', 'open check', 0, 0, 0, 2, 0, 'en_US', 0, 'apple')");
    db.exec("INSERT INTO dictionary (id, term, createdAt, source) VALUES ('quillet-open-check', "
            "'quillet-open-check', '9999-12-31 23:59:59.999', 'manual')");
    db.exec("INSERT INTO appRules (id, bundleId, appName, createdAt) VALUES ('quillet-open-check', "
            "'quillet-open-check', 'open check', '9999-12-31 23:59:59.999')");
}

} // namespace

bool isDamage(const StoreError &error)
{
    if (error.kind() != StoreError::Kind::database)
        return false;
    const int primary = error.resultCode() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void check(SQLite::Database &db, bool searchIndexed)
{
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    probe(db, searchIndexed);
    // Leaving without a commit rolls every row back: the file is as it was.
}

void readHistory(SQLite::Database &db)
{
    QStringList tables;
    QStringList virtualTables;
    {
        SQLite::Statement q(db, "SELECT name, rootpage FROM sqlite_schema WHERE type = 'table' "
                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        while (q.executeStep()) {
            const QString name = QString::fromUtf8(q.getColumn(0).getText());
            (q.getColumn(1).getInt64() == 0 ? virtualTables : tables) << name;
        }
    }
    for (const QString &table : std::as_const(tables)) {
        // A virtual table's own tables (the search index's) are index, not rows.
        const bool indexPart = std::any_of(virtualTables.cbegin(), virtualTables.cend(), [&table](const QString &v) {
            return table.startsWith(v + QLatin1Char('_'));
        });
        if (!indexPart)
            readEveryRow(db, table);
    }
}

QString mend(SQLite::Database &db, bool searchIndexed)
{
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    if (searchIndexed)
        db.exec("INSERT INTO sessions_search(sessions_search) VALUES ('rebuild')");
    db.exec("REINDEX");
    const int indexes = db.execAndGet("SELECT count(*) FROM sqlite_schema WHERE type = 'index'").getInt();
    // What the open's check asks of the file, with the indexes made again; its rows rolled back.
    db.exec("SAVEPOINT mended");
    probe(db, searchIndexed);
    db.exec("ROLLBACK TO mended");
    db.exec("RELEASE mended");
    transaction.commit();
    const QString others = QStringLiteral("%1 index%2").arg(indexes).arg(indexes == 1 ? "" : "es");
    return searchIndexed ? QStringLiteral("the search index and ") + others : others;
}

void copyRows(SQLite::Database &db, const QString &damagedFile)
{
    // Closing the attached file must not play its log into it: it is kept as it is.
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    {
        SQLite::Statement attach(db, "ATTACH DATABASE ? AS damaged");
        attach.bind(1, QFile::encodeName(damagedFile).toStdString());
        attach.exec();
    }
    const auto detach = qScopeGuard([&db] {
        try {
            db.exec("DETACH DATABASE damaged");
        } catch (const SQLite::Exception &) {
            // Gone with the connection.
        }
        sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    });
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    for (const char *table : {"sessions", "dictionary", "appRules"}) {
        // The columns both files have: an older file's rows take this version's defaults for the rest.
        const QStringList ours = columnsOf(db, "main", table);
        QStringList columns;
        for (const QString &column : columnsOf(db, "damaged", table)) {
            if (ours.contains(column))
                columns << quotedName(column);
        }
        if (columns.isEmpty())
            continue;
        const QString list = columns.join(QStringLiteral(", "));
        db.exec(QStringLiteral("INSERT INTO main.%1 (rowid, %2) SELECT rowid, %2 FROM damaged.%1 NOT INDEXED")
                    .arg(QString::fromLatin1(table), list)
                    .toStdString());
    }
    transaction.commit();
}

bool putBack(const QString &kept, const QString &databaseFile)
{
    if (present(databaseFile) || !QFile::rename(kept, databaseFile))
        return false;
    for (const char *suffix : kSideSuffixes) {
        if (present(kept + QLatin1String(suffix)) && !present(databaseFile + QLatin1String(suffix)))
            QFile::rename(kept + QLatin1String(suffix), databaseFile + QLatin1String(suffix));
    }
    return true;
}

QString keepAside(const QString &databaseFile, const QDateTime &at)
{
    const QString stamp = at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHHmmss")) + QLatin1Char('Z');
    QString kept;
    for (int n = 1;; ++n) {
        kept = databaseFile + kKeptMark + stamp + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString());
        bool free = !present(kept);
        for (const char *suffix : kSideSuffixes)
            free = free && !present(kept + QLatin1String(suffix));
        if (free)
            break;
    }

    QList<std::pair<QString, QString>> moved;
    const auto putBack = [&moved] {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            QFile::rename(it->second, it->first);
    };
    const auto move = [&moved](const QString &from, const QString &to) {
        if (!QFile::rename(from, to))
            return false;
        moved.append({from, to});
        return true;
    };
    for (const char *suffix : kSideSuffixes) {
        const QString side = databaseFile + QLatin1String(suffix);
        if (present(side) && !move(side, kept + QLatin1String(suffix))) {
            putBack();
            return {};
        }
    }
    if (!move(databaseFile, kept)) {
        putBack();
        return {};
    }
    return kept;
}

QString keepRecordingsAside(const QString &recordingsFolder, const QString &kept, bool &moved)
{
    moved = false;
    const QString folder = QDir::cleanPath(recordingsFolder);
    if (!QFileInfo(folder).isDir())
        return {};
    const QString mark = kept.mid(kept.lastIndexOf(kKeptMark));
    const QString target = folder + mark;
    if (!present(target) && QDir().rename(folder, target)) {
        moved = true;
        return target;
    }
    // Left where it is, the launch's clearing of recordings without a dictation would take them;
    // the mark keeps it away. A folder the mark cannot be written in is one nothing is removed
    // from either.
    QFile held(QDir(folder).filePath(kHeldMark + mark));
    (void)held.open(QIODevice::WriteOnly);
    return folder;
}

QString historyHoldingRecordings(const QString &recordingsFolder, const QString &databaseFile)
{
    const QDir folder(recordingsFolder);
    QString holding;
    for (const QString &name :
         folder.entryList({kHeldMark + kKeptMark + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QString kept = databaseFile + name.mid(kHeldMark.size());
        if (QFileInfo(kept).isFile())
            holding = kept;
        else
            QFile::remove(folder.filePath(name));
    }
    return holding;
}

bool createEmpty(const QString &databaseFile)
{
    // SQLite would give a file it creates the default mode; made here, it is the user's alone.
    const int fd = ::open(QFile::encodeName(databaseFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace DamagedDatabase
