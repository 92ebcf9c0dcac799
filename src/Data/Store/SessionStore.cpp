#include "Data/Store/SessionStore.h"

#include "Data/Store/RawStatement.h"

#include "App/Base/Log.h"
#include "Data/Records/StoredDate.h"
#include "Data/Store/DamagedDatabase.h"
#include "Data/Store/DatabaseMigrator.h"
#include "Data/Store/FigurePipeline.h"
#include "Data/Store/HistoryOpen.h"
#include "Data/Store/LocalizedCollation.h"
#include "Data/Store/RecordRows.h"
#include "Data/Store/SqlText.h"
#include "Data/Store/SqliteErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

namespace {

using SqlText::sql;
using SqlText::utf8;

/// Whether the search index can narrow a search for `text`: it finds runs of three characters, and
/// LIKE's own wildcards have no meaning to it.
bool indexable(const QString &text)
{
    if (text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_')))
        return false;
    return text.toUcs4().size() >= 3;
}

/// The index's query for the rows holding every run of three characters of `text` (letter case
/// aside): each run quoted, so that every character is literal. A text of many runs is looked up
/// by some of them, which still finds every row that holds it.
std::string searchQuery(const QString &text)
{
    constexpr qsizetype kMostRuns = 16;
    const QList<uint> characters = text.toUcs4();
    QStringList runs;
    for (qsizetype i = 0; i + 3 <= characters.size() && runs.size() < kMostRuns; ++i) {
        QString run = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData() + i), 3);
        run.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        run = QLatin1Char('"') + run + QLatin1Char('"');
        if (!runs.contains(run))
            runs << run;
    }
    return utf8(runs.join(QStringLiteral(" AND ")));
}

// Past this many rows found by the index, the rows holding the text are common enough that
// reading the table newest first finds a page of them sooner than sorting every one the index
// found (measured at 100,000 dictations: both about 15 ms here, the sort 35 ms at 5,000 rows and
// the scan 200 ms faster for a word in most dictations).
constexpr int kNarrowBelow = 1500;

/// Whether `e` says another connection held the file locked.
bool isLock(const StoreError &e)
{
    const int primary = e.resultCode() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QList<DictationSession> readSessions(SQLite::Statement &q)
{
    QList<DictationSession> rows;
    while (q.executeStep())
        rows.append(RecordRows::readSession(q));
    return rows;
}

} // namespace

/// A connection to `file` as the store uses it. Each is used by one thread at a time, so SQLite's
/// per-call locking only costs (a history read makes millions of calls).
/// Another program (the sqlite3 shell, a backup tool, a second copy of Quillet during a takeover)
/// may hold the file locked for a moment: each access waits up to `waitMs` for it.
std::unique_ptr<SQLite::Database> SessionStore::connectTo(const QString &file, int flags, int waitMs)
{
    auto db =
        std::make_unique<SQLite::Database>(utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX | flags, waitMs);
    if (!LocalizedCollation::install(db->getHandle()))
        throw StoreError(StoreError::Kind::database, QStringLiteral("cannot register the collation"));
    return db;
}

SessionStore::SessionStore(const QString &databaseFile)
    : SessionStore(databaseFile, WhenLocked::fail)
{
}

SessionStore::SessionStore(const QString &databaseFile, WhenLocked whenLocked)
    : m_databaseFile(databaseFile)
{
    try {
        open(busyTimeoutMs);
    } catch (const StoreError &e) {
        if (whenLocked == WhenLocked::fail || !isLock(e))
            throw;
        m_openDue = true;
        Log::shared().append(QStringLiteral("store: open failed, ") + e.description()
                             + QStringLiteral("; trying again at the next use"));
    }
    startCheckpoints();
}

SessionStore::~SessionStore()
{
    stopCheckpoints();
}

SessionStore *SessionStore::shared()
{
    // Opened once, by whichever thread asks first; a failed open is never retried, except one
    // that another program's lock kept out (the store then opens itself at a later use).
    static SessionStore *const instance = HistoryOpen::openShared();
    return instance;
}

void SessionStore::openIfDue(int waitMs)
{
    if (!m_openDue)
        return;
    std::unique_lock connections(m_connections);
    std::lock_guard lock(m_writeMutex);
    if (!m_openDue)
        return;
    try {
        open(waitMs);
        m_openDue = false;
        readSucceeded();
        Log::shared().append(QStringLiteral("store: opened once the lock was gone"));
    } catch (const StoreError &e) {
        if (isLock(e))
            return; // still held: the next use tries again
        m_openDue = false;
        Log::shared().append(QStringLiteral("store: open failed, ") + e.description());
    }
}

void SessionStore::open(int waitMs)
{
    const QString folder = QFileInfo(m_databaseFile).absolutePath();
    if (!QDir().mkpath(folder))
        throw StoreError(StoreError::Kind::database, QStringLiteral("cannot create the folder %1").arg(folder));
    const QString log = m_databaseFile + QStringLiteral("-wal");
    const QString shared = m_databaseFile + QStringLiteral("-shm");
    const bool hadLog = QFileInfo::exists(log);
    const bool hadShared = QFileInfo::exists(shared);
    try {
        openConnections(waitMs);
    } catch (const StoreError &e) {
        // Nothing but this open uses a damaged file: the empty log it made beside it goes again.
        if (DamagedDatabase::isDamage(e)) {
            if (!hadLog && QFileInfo(log).size() == 0)
                QFile::remove(log);
            if (!hadShared)
                QFile::remove(shared);
        }
        throw;
    }
}

void SessionStore::openConnections(int waitMs)
{
    std::unique_ptr<SQLite::Database> db;
    try {
        // The migrations wait `waitMs` for a lock; every access after them the usual time.
        db = connectTo(m_databaseFile, SQLite::OPEN_CREATE, waitMs);
        // A file the open refuses stays as it was: closing it must not copy a log beside it into it.
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        DatabaseMigrator::migrate(*db);
        const bool searchIndexed = DatabaseMigrator::hasSearchIndex(*db);
        checkWritable(*db, searchIndexed);
        // Set after the migrations, so that a file the open refuses is left exactly as it was.
        // With a write-ahead log a commit is one append and one sync, and a reader never waits
        // for a writer; FULL makes that sync happen at every commit, so a stored dictation
        // survives a crash of the machine as well as of the process.
        const std::string mode = db->execAndGet("PRAGMA journal_mode = WAL").getString();
        if (mode != "wal")
            Log::shared().append(QStringLiteral("store: write-ahead log unavailable, journal mode ")
                                 + QString::fromStdString(mode));
        db->exec("PRAGMA synchronous = FULL");
        m_searchIndexed = searchIndexed;
        // One read connection made now, so that a file readers cannot open fails the open.
        std::unique_ptr<SQLite::Database> reader;
        if (mode == "wal")
            reader = openReader(m_databaseFile);
        db->setBusyTimeout(SessionStore::busyTimeoutMs);
        // Replaces SQLite's own checkpoint after a commit, which a save would wait for.
        {
            std::lock_guard lock(m_checkpointMutex);
            m_framesAtCheckpoint = 0;
        }
        sqlite3_wal_hook(db->getHandle(), &SessionStore::onCommit, this);
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        m_writer = std::move(db);
        m_readersAllowed = reader != nullptr;
        m_idleReaders.clear();
        m_readersOpen = 0;
        if (reader) {
            m_idleReaders.push_back(std::move(reader));
            m_readersOpen = 1;
        }
    } catch (const SQLite::Exception &e) {
        // Where no connection came of it, the system's reason is still errno, as SQLite took it.
        const int systemError = errno;
        if (db)
            throw SqliteErrors::toStoreError(e, db->getHandle());
        const StoreError error = SqliteErrors::toStoreError(e);
        throw StoreError(error.kind(), error.description(), error.resultCode(), systemError);
    }
}

void SessionStore::checkWritable(SQLite::Database &db, bool searchIndexed)
{
    try {
        DamagedDatabase::check(db, searchIndexed);
    } catch (const SQLite::Exception &e) {
        const StoreError error = SqliteErrors::toStoreError(e);
        if (DamagedDatabase::isDamage(error) || isLock(error))
            throw error;
        // Anything else (a full disk, say) passes with time: the store opens and each write
        // reports its own failure.
        Log::shared().append(QStringLiteral("store: open check failed, ") + error.description());
    }
}

template <typename Result, typename Fn>
Result SessionStore::read(Fn &&fn)
{
    // Reads never fail towards the caller, but each failure leaves a trace in the log. A page
    // read does not wait for a lock that kept the store from opening: it is tried at once.
    openIfDue(0);
    std::shared_lock connections(m_connections);
    if (!m_writer) {
        readFailed(QStringLiteral("the database is closed"));
        return Result{};
    }
    const auto attempt = [&](SQLite::Database &db) {
        try {
            Result result = fn(db);
            readSucceeded();
            return result;
        } catch (const SQLite::Exception &e) {
            const StoreError error = SqliteErrors::toStoreError(e);
            damageMet(error);
            readFailed(error.description());
        } catch (const StoreError &e) {
            damageMet(e);
            readFailed(e.description());
        } catch (const std::exception &e) {
            readFailed(QString::fromUtf8(e.what()));
        }
        return Result{};
    };
    if (!m_readersAllowed) {
        std::lock_guard lock(m_writeMutex);
        return attempt(*m_writer);
    }
    std::unique_ptr<SQLite::Database> reader;
    try {
        reader = takeReader();
    } catch (const StoreError &e) {
        readFailed(e.description());
        return Result{};
    }
    Result result = attempt(*reader);
    giveBack(std::move(reader));
    return result;
}

bool SessionStore::withReadConnection(const std::function<void(SQLite::Database &)> &fn)
{
    return read<bool>([&fn](SQLite::Database &db) {
        fn(db);
        return true;
    });
}

std::unique_ptr<SQLite::Database> SessionStore::openReader(const QString &file)
{
    // Never writes, and reads a whole history through a memory map: each page is then read in
    // place instead of being copied through a system call, half the cost of reading a long
    // history. The mapped pages are the file's own cached pages, which the system can drop.
    auto db = connectTo(file, 0, SessionStore::busyTimeoutMs);
    db->exec("PRAGMA query_only = 1; PRAGMA mmap_size = 1073741824");
    return db;
}

std::unique_ptr<SQLite::Database> SessionStore::takeReader()
{
    std::unique_lock lock(m_readersMutex);
    m_readerReturned.wait(lock, [this] { return !m_idleReaders.empty() || m_readersOpen < kMostReaders; });
    if (!m_idleReaders.empty()) {
        std::unique_ptr<SQLite::Database> db = std::move(m_idleReaders.back());
        m_idleReaders.pop_back();
        return db;
    }
    ++m_readersOpen;
    lock.unlock();
    try {
        return openReader(m_databaseFile);
    } catch (const SQLite::Exception &e) {
        lock.lock();
        --m_readersOpen;
        m_readerReturned.notify_one();
        throw SqliteErrors::toStoreError(e);
    } catch (const StoreError &) {
        lock.lock();
        --m_readersOpen;
        m_readerReturned.notify_one();
        throw;
    }
}

void SessionStore::giveBack(std::unique_ptr<SQLite::Database> reader)
{
    std::lock_guard lock(m_readersMutex);
    m_idleReaders.push_back(std::move(reader));
    m_readerReturned.notify_one();
}

void SessionStore::readSucceeded()
{
    std::lock_guard lock(m_failureMutex);
    m_lastReadFailure.reset();
}

void SessionStore::damageMet(const StoreError &error)
{
    if (!DamagedDatabase::isDamage(error) || m_damageNoted.exchange(true))
        return;
    Log::shared().append(QStringLiteral("store: damage met, ") + error.description()
                         + QStringLiteral("; the history is mended at the next launch"));
    DamagedDatabase::noteDamageFound(m_databaseFile);
}

bool SessionStore::checkWhole()
{
    QStringList problems;
    const bool read =
        withReadConnection([&problems](SQLite::Database &db) { problems = DamagedDatabase::problems(db); });
    if (!read)
        return false;
    if (problems.isEmpty())
        return true;
    damageMet(StoreError(StoreError::Kind::database,
                         QStringLiteral("the whole check found ") + DamagedDatabase::describeProblems(problems),
                         SQLITE_CORRUPT));
    return false;
}

void SessionStore::readFailed(const QString &description)
{
    // Every page reads on each saved dictation: a broken table would write the same line several
    // times a minute. One line per run of identical failures, until a read succeeds again.
    std::lock_guard lock(m_failureMutex);
    if (m_lastReadFailure == description)
        return;
    m_lastReadFailure = description;
    Log::shared().append(QStringLiteral("store: read failed, ") + description);
}

// Reads

qint64 SessionStore::count()
{
    return read<qint64>([](SQLite::Database &db) { return db.execAndGet("SELECT COUNT(*) FROM sessions").getInt64(); });
}

QList<DictationSession> SessionStore::fetchSessions(const std::optional<QString> &matching,
                                                    const std::optional<QDateTime> &since, bool favouritesOnly,
                                                    HistorySort sort, qint64 limit)
{
    return read<QList<DictationSession>>([&](SQLite::Database &db) {
        const bool searching = matching && !matching->isEmpty();
        // The index gives every row holding the text in any letter case, a superset of what LIKE
        // finds; LIKE then keeps exactly its own matches.
        const std::string query = searching && m_searchIndexed && indexable(*matching) ? searchQuery(*matching) : "";
        bool narrowed = false;
        if (!query.empty()) {
            SQLite::Statement found(db, "SELECT count(*) FROM (SELECT rowid FROM sessions_search "
                                        "WHERE sessions_search MATCH ? LIMIT ?)");
            found.bind(1, query);
            found.bind(2, kNarrowBelow);
            narrowed = found.executeStep() && found.getColumn(0).getInt() < kNarrowBelow;
        }
        QStringList conditions;
        if (narrowed)
            conditions << QStringLiteral("rowid IN (SELECT rowid FROM sessions_search WHERE sessions_search MATCH ?)");
        if (searching)
            conditions << QStringLiteral("(cleanedText LIKE ? OR rawText LIKE ? OR appName LIKE ? OR topic LIKE ?)");
        if (since)
            conditions << QStringLiteral("createdAt >= ?");
        if (favouritesOnly)
            conditions << QStringLiteral("starred = 1");
        QString text =
            QStringLiteral("SELECT ") + QLatin1String(RecordRows::sessionColumns) + QStringLiteral(" FROM sessions");
        if (!conditions.isEmpty())
            text += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        switch (sort) {
        case HistorySort::newest: text += QStringLiteral(" ORDER BY createdAt DESC"); break;
        case HistorySort::oldest: text += QStringLiteral(" ORDER BY createdAt ASC"); break;
        case HistorySort::longest: text += QStringLiteral(" ORDER BY wordCount DESC"); break;
        }
        text += QStringLiteral(" LIMIT ?");

        SQLite::Statement q(db, utf8(text));
        int i = 1;
        if (narrowed)
            q.bind(i++, query);
        if (searching) {
            const std::string pattern = utf8(QLatin1Char('%') + *matching + QLatin1Char('%'));
            for (int k = 0; k < 4; ++k)
                q.bind(i++, pattern);
        }
        if (since)
            q.bind(i++, utf8(StoredDate::toText(*since)));
        q.bind(i, static_cast<int64_t>(limit));
        return readSessions(q);
    });
}

namespace {

/// The rows created in [from, to), each bound only when given, oldest first: the query and the
/// texts it binds, in order.
std::pair<std::string, std::vector<std::string>> windowQuery(const char *columns, const std::optional<QDateTime> &from,
                                                             const std::optional<QDateTime> &to, bool ordered = true)
{
    QString text = QStringLiteral("SELECT ") + QLatin1String(columns) + QStringLiteral(" FROM sessions");
    if (from && to)
        text += QStringLiteral(" WHERE createdAt >= ? AND createdAt < ?");
    else if (from)
        text += QStringLiteral(" WHERE createdAt >= ?");
    else if (to)
        text += QStringLiteral(" WHERE createdAt < ?");
    if (ordered)
        text += QStringLiteral(" ORDER BY createdAt ASC");
    std::vector<std::string> bounds;
    if (from)
        bounds.push_back(utf8(StoredDate::toText(*from)));
    if (to)
        bounds.push_back(utf8(StoredDate::toText(*to)));
    return {utf8(text), bounds};
}

} // namespace

QList<DictationSession> SessionStore::fetchSessions(const std::optional<QDateTime> &from,
                                                    const std::optional<QDateTime> &to)
{
    return read<QList<DictationSession>>([&](SQLite::Database &db) {
        const auto [text, bounds] = windowQuery(RecordRows::sessionColumns, from, to);
        SQLite::Statement q(db, text);
        for (size_t i = 0; i < bounds.size(); ++i)
            q.bind(int(i + 1), bounds[i]);
        return readSessions(q);
    });
}

QList<SessionFigures> SessionStore::fetchFigures(const std::optional<QDateTime> &from,
                                                 const std::optional<QDateTime> &to)
{
    std::optional<FigurePipeline> pipeline;
    const bool read = this->read<bool>([&](SQLite::Database &db) {
        // Counted first (through the date index, a few milliseconds) so that the rows can be
        // placed where they belong as they come.
        const auto [countText, countBounds] = windowQuery("count(*)", from, to, false);
        RawStatement count(db, countText);
        for (size_t i = 0; i < countBounds.size(); ++i)
            count.bind(int(i + 1), countBounds[i]);
        pipeline.emplace(count.step() ? qsizetype(sqlite3_column_int64(count.handle(), 0)) : 0);

        // Without a lower bound the window is most of the table: reading it in stored order and
        // sorting afterwards spares a tree search per row through the date index.
        const auto [text, bounds] = windowQuery(RecordRows::sessionFigureColumns, from, to, from.has_value());
        RawStatement q(db, text);
        for (size_t i = 0; i < bounds.size(); ++i)
            q.bind(int(i + 1), bounds[i]);
        while (q.step())
            pipeline->add(RecordRows::viewSession(q.handle()));
        return true;
    });
    if (!read)
        return {};
    QList<SessionFigures> figures = pipeline->finish();
    const auto byDate = [](const SessionFigures &a, const SessionFigures &b) { return a.createdAt < b.createdAt; };
    if (!std::is_sorted(figures.cbegin(), figures.cend(), byDate))
        std::stable_sort(figures.begin(), figures.end(), byDate);
    return figures;
}

QList<DictationSession> SessionStore::fetchUntaggedSessions(qint64 limit)
{
    return read<QList<DictationSession>>([&](SQLite::Database &db) {
        SQLite::Statement q(db, sql({"SELECT ", RecordRows::sessionColumns,
                                     " FROM sessions WHERE topic IS NULL AND wordCount >= 8"
                                     " ORDER BY createdAt DESC LIMIT ?"}));
        q.bind(1, static_cast<int64_t>(limit));
        return readSessions(q);
    });
}

QList<DictionaryTerm> SessionStore::fetchTerms()
{
    return read<QList<DictionaryTerm>>([](SQLite::Database &db) {
        SQLite::Statement q(db, sql({"SELECT ", RecordRows::termColumns, " FROM dictionary ORDER BY term COLLATE ",
                                     LocalizedCollation::name}));
        QList<DictionaryTerm> rows;
        while (q.executeStep())
            rows.append(RecordRows::readTerm(q));
        return rows;
    });
}

QList<AppRule> SessionStore::fetchAppRules()
{
    return read<QList<AppRule>>([](SQLite::Database &db) {
        SQLite::Statement q(db, sql({"SELECT ", RecordRows::ruleColumns, " FROM appRules ORDER BY appName COLLATE ",
                                     LocalizedCollation::name}));
        QList<AppRule> rows;
        while (q.executeStep())
            rows.append(RecordRows::readRule(q));
        return rows;
    });
}

// Backup and restore

void SessionStore::withConnection(const std::function<void(SQLite::Database &)> &fn)
{
    openIfDue(busyTimeoutMs);
    std::lock_guard lock(m_writeMutex);
    if (!m_writer)
        throw StoreError(StoreError::Kind::closed, QStringLiteral("the database is closed"));
    try {
        fn(*m_writer);
    } catch (const SQLite::Exception &e) {
        throw SqliteErrors::toStoreError(e);
    }
}

void SessionStore::snapshotTo(const QString &target)
{
    const auto copy = [&target](SQLite::Database &db) {
        SQLite::Statement vacuum(db, "VACUUM INTO ?");
        vacuum.bind(1, QFile::encodeName(target).toStdString());
        vacuum.exec();
    };
    openIfDue(busyTimeoutMs);
    std::shared_lock connections(m_connections);
    if (!m_writer)
        throw StoreError(StoreError::Kind::closed, QStringLiteral("the database is closed"));
    try {
        if (!m_readersAllowed) {
            // Without a write-ahead log a reader would hold the writes off all the same.
            std::lock_guard lock(m_writeMutex);
            copy(*m_writer);
            return;
        }
        // Not a reader of the pool: those are query-only, and this writes its copy.
        auto db = connectTo(m_databaseFile, 0, busyTimeoutMs);
        copy(*db);
    } catch (const SQLite::Exception &e) {
        throw SqliteErrors::toStoreError(e);
    }
}

bool SessionStore::withConnectionClosed(const std::function<void()> &fn)
{
    std::unique_lock connections(m_connections);
    std::lock_guard lock(m_writeMutex);
    m_openDue = false; // opened below, whatever the outcome
    {
        std::lock_guard readers(m_readersMutex);
        m_idleReaders.clear(); // all of them: no read runs
        m_readersOpen = 0;
    }
    m_writer.reset();
    m_checkpointer.reset();
    std::exception_ptr failure;
    try {
        fn();
    } catch (...) {
        failure = std::current_exception();
    }
    bool reopened = true;
    readSucceeded(); // a new connection fails in its own right
    try {
        open(busyTimeoutMs);
    } catch (const StoreError &e) {
        Log::shared().append(QStringLiteral("store: reopen failed, ") + e.description());
        reopened = false;
    }
    if (failure)
        std::rethrow_exception(failure);
    return reopened;
}
