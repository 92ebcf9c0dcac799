#include "Data/Store/DamagedDatabase.h"

#include "App/Base/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <span>
#include <utility>

namespace DamagedDatabase {

namespace {

// What SQLite adds to a database's name for the files beside it, after the database's own (none).
const char *const kNames[] = {"", "-wal", "-shm", "-journal"};
const auto kSideSuffixes = std::span(kNames).subspan(1);
// What a kept file's name adds to the database's.
const QString kKeptMark = QStringLiteral(".damaged-");
// Beside the database, the note that damage was found in it; it holds the file's identity.
const QString kFoundSuffix = QStringLiteral(".damage-found");

/// Whether `a` and `b` are names of one file.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first;
    struct stat second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

bool isSideFile(const QString &name)
{
    return std::any_of(kSideSuffixes.begin(), kSideSuffixes.end(),
                       [&name](const char *suffix) { return name.endsWith(QLatin1String(suffix)); });
}

/// A second name for `from`; a copy, on disk, where the file system has no second names.
bool secondName(const QString &from, const QString &to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EPERM && errno != EXDEV && errno != EOPNOTSUPP && errno != EMLINK)
        return false;
    errno = 0;
    if (!QFile::copy(from, to) || !DurableFile::sync(to)) {
        const int error = errno;
        QFile::remove(to);
        errno = error != 0 ? error : EIO;
        return false;
    }
    return true;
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

Lost lostRows(SQLite::Database &db)
{
    Lost lost;
    const std::pair<const char *, qint64 *> tables[] = {
        {"sessions", &lost.dictations}, {"dictionary", &lost.dictionaryEntries}, {"appRules", &lost.appRules}};
    for (const auto &[table, count] : tables) {
        QStringList indexes;
        {
            SQLite::Statement q(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?");
            q.bind(1, table);
            while (q.executeStep())
                indexes << QString::fromUtf8(q.getColumn(0).getText());
        }
        const QString rows = quotedName(QString::fromLatin1(table));
        std::set<qint64> missing;
        for (const QString &index : std::as_const(indexes)) {
            // Every index holds the rowid of each row it lists: read through the index alone, the
            // rows it lists; without it, the rows there are.
            try {
                SQLite::Statement q(db, QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2 EXCEPT SELECT rowid FROM %1 "
                                                       "NOT INDEXED")
                                            .arg(rows, quotedName(index))
                                            .toStdString());
                while (q.executeStep())
                    missing.insert(q.getColumn(0).getInt64());
            } catch (const SQLite::Exception &) {
                // Too broken to be read through: what it listed is unknown.
            }
        }
        *count = qint64(missing.size());
    }
    return lost;
}

QStringList problems(SQLite::Database &db)
{
    QStringList found;
    SQLite::Statement q(db, "PRAGMA integrity_check");
    while (q.executeStep()) {
        // The first row may carry the heading and the first problem on two lines of its own.
        for (const QString &line : QString::fromUtf8(q.getColumn(0).getText()).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database ")))
                found << line;
        }
    }
    return found;
}

QString describeProblems(const QStringList &problems)
{
    if (problems.size() == 1)
        return QStringLiteral("1 problem: ") + problems.constFirst();
    return QStringLiteral("%1 problems, the first: %2").arg(problems.size()).arg(problems.value(0));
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
    // Damage that no index holds (pages no table uses) outlives the indexes made again: then only
    // a copy of the rows makes the history whole, and this file stays as it was.
    if (const QStringList left = problems(db); !left.isEmpty())
        throw SQLite::Exception(QStringLiteral("still not whole, %1").arg(describeProblems(left)).toStdString(),
                                SQLITE_CORRUPT);
    transaction.commit();
    const QString others = QStringLiteral("%1 index%2").arg(indexes).arg(indexes == 1 ? "" : "es");
    return searchIndexed ? QStringLiteral("the search index and ") + others : others;
}

qint64 copyRows(SQLite::Database &db, const QString &damagedFile)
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
    qint64 leftOut = 0;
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
        const QString from = QStringLiteral("damaged.%1 NOT INDEXED").arg(QString::fromLatin1(table));
        const qint64 rows = db.execAndGet(QStringLiteral("SELECT count(*) FROM %1").arg(from).toStdString()).getInt64();
        // "WHERE true" tells SQLite that the ON CONFLICT belongs to the INSERT, not to a join.
        const int copied = db.exec(QStringLiteral("INSERT INTO main.%1 (rowid, %2) SELECT rowid, %2 FROM %3 "
                                                  "WHERE true ON CONFLICT DO NOTHING")
                                       .arg(QString::fromLatin1(table), list, from)
                                       .toStdString());
        leftOut += rows - copied;
    }
    transaction.commit();
    return leftOut;
}

bool isDuplicate(const StoreError &error)
{
    return error.kind() == StoreError::Kind::database
           && (error.resultCode() == SQLITE_CONSTRAINT_UNIQUE || error.resultCode() == SQLITE_CONSTRAINT_PRIMARYKEY);
}

QStringList keptFiles(const QString &databaseFile)
{
    const QFileInfo database(databaseFile);
    QStringList kept;
    for (const QString &name : database.dir().entryList({database.fileName() + kKeptMark + QLatin1Char('*')},
                                                        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        if (!isSideFile(name))
            kept << database.dir().filePath(name);
    }
    return kept;
}

QString keptNameOf(const QString &databaseFile)
{
    for (const QString &kept : keptFiles(databaseFile)) {
        if (sameFile(kept, databaseFile))
            return kept;
    }
    return {};
}

QString keptName(const QString &databaseFile, const QDateTime &at)
{
    if (const QString linked = keptNameOf(databaseFile); !linked.isEmpty())
        return linked;
    const QString stamp = at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHHmmss")) + QLatin1Char('Z');
    for (int n = 1;; ++n) {
        const QString kept =
            databaseFile + kKeptMark + stamp + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString());
        bool free = !DurableFile::present(kept);
        for (const char *suffix : kSideSuffixes)
            free = free && !DurableFile::present(kept + QLatin1String(suffix));
        if (free)
            return kept;
    }
}

bool linkAside(const QString &databaseFile, const QString &kept)
{
    QStringList made;
    for (const char *suffix : kNames) {
        const QString from = databaseFile + QLatin1String(suffix);
        const QString to = kept + QLatin1String(suffix);
        if (!DurableFile::present(from) || (DurableFile::present(to) && sameFile(from, to)))
            continue;
        const bool taken = DurableFile::present(to);
        if (taken || !secondName(from, to)) {
            const int error = taken ? EEXIST : errno;
            for (const QString &name : std::as_const(made))
                QFile::remove(name);
            errno = error;
            return false;
        }
        made << to;
    }
    DurableFile::syncFolder(QFileInfo(databaseFile).absolutePath());
    return true;
}

bool giveBackSides(const QString &databaseFile, const QString &kept)
{
    const QString log = databaseFile + QStringLiteral("-wal");
    const QString memory = databaseFile + QStringLiteral("-shm");
    if (sameFile(memory, kept + QStringLiteral("-shm")) && ::unlink(QFile::encodeName(memory).constData()) != 0)
        return false;
    if (DurableFile::present(kept + QStringLiteral("-wal")) && !DurableFile::present(log)
        && !secondName(kept + QStringLiteral("-wal"), log))
        return false;
    DurableFile::syncFolder(QFileInfo(databaseFile).absolutePath());
    return true;
}

void unlinkAside(const QString &databaseFile, const QString &kept)
{
    for (const char *suffix : kNames) {
        if (sameFile(databaseFile + QLatin1String(suffix), kept + QLatin1String(suffix)))
            QFile::remove(kept + QLatin1String(suffix));
    }
    DurableFile::syncFolder(QFileInfo(databaseFile).absolutePath());
}

bool replace(const QString &databaseFile, const QString &replacement)
{
    const QString folder = QFileInfo(databaseFile).absolutePath();
    for (const char *suffix : kSideSuffixes) {
        const QByteArray side = QFile::encodeName(databaseFile + QLatin1String(suffix));
        if (::unlink(side.constData()) != 0 && errno != ENOENT)
            return false;
    }
    DurableFile::syncFolder(folder);
    if (::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(databaseFile).constData()) != 0)
        return false;
    DurableFile::syncFolder(folder);
    return true;
}

void removeWithSides(const QString &file)
{
    QFile::remove(file);
    for (const char *suffix : kSideSuffixes)
        QFile::remove(file + QLatin1String(suffix));
}

void noteDamageFound(const QString &databaseFile)
{
    const QByteArray identity = fileIdentity(databaseFile).toUtf8();
    QFile note(databaseFile + kFoundSuffix);
    if (note.open(QIODevice::ReadOnly) && note.readAll() == identity)
        return;
    note.close();
    // Lost with a crash, the note is written again by the next read that meets the damage.
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        note.write(identity);
}

bool damageFound(const QString &databaseFile)
{
    QFile note(databaseFile + kFoundSuffix);
    if (!note.open(QIODevice::ReadOnly))
        return false;
    if (note.readAll() == fileIdentity(databaseFile).toUtf8())
        return true;
    note.remove();
    return false;
}

void clearDamageFound(const QString &databaseFile)
{
    QFile::remove(databaseFile + kFoundSuffix);
}

QString fileIdentity(const QString &file)
{
    // The same path may hold another file later (a restore, a move); its inode tells them apart.
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return file;
    return QStringLiteral("%1:%2:%3").arg(file).arg(qulonglong(info.st_dev)).arg(qulonglong(info.st_ino));
}

} // namespace DamagedDatabase
