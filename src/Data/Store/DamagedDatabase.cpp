#include "Data/Store/DamagedDatabase.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace DamagedDatabase {

namespace {

// SQLite's names for the files beside a database, in the order they are moved.
const char *const kSideSuffixes[] = {"-wal", "-shm", "-journal"};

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
    // An open only reads the schema and the migration names; a file cut short or overwritten in
    // the middle shows itself only where a save or a page's read goes. Those places, and no more:
    // the newest and oldest rows (with every text they hold), the end of each table and index
    // where the next row goes, and the search index's own records.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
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
    // Leaving without a commit rolls every row back: the file is as it was.
}

QString keepAside(const QString &databaseFile, const QDateTime &at)
{
    const QString stamp = at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHHmmss")) + QLatin1Char('Z');
    QString kept;
    for (int n = 1;; ++n) {
        kept = databaseFile + QStringLiteral(".damaged-") + stamp
               + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString());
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
