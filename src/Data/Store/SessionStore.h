#pragma once

#include "Data/Insights/DashboardData.h"
#include "Data/Insights/DashboardPeriod.h"
#include "Data/Records/AppRule.h"
#include "Data/Records/DictationSession.h"
#include "Data/Records/DictionaryTerm.h"
#include "Data/Records/HistorySort.h"
#include "Data/Store/StoreError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}
struct sqlite3;
class Calendar;
struct SessionFigures;

/// The database file, for the life of the process. Every read and write of the system goes through
/// it, from the GUI thread and from pool threads alike. Writes go through one connection, one at a
/// time; reads go through connections of their own (a few, one per read running), beside the
/// writes (the file keeps a write-ahead log): a save never waits for a page's read, nor a read for
/// a save's sync or another page's read. Writes that arrive while another commits share the next
/// commit and its sync, each still all or nothing on its own; the log is copied into the file by a
/// thread of the store's own, not by a save.
/// A read started after a write returned sees that write. Each operation is one query or one short
/// write transaction; nothing is cached.
///
/// Reads never fail towards the caller: an error gives an empty list or 0 and is logged as
/// "store: read failed, <description>", once for a run of identical failures (a successful read or
/// a different error ends the run). Writes throw StoreError and leave the database as it was
/// before the call; each caller decides what to log.
///
/// Accesses are not re-entrant: a function handed to withConnection() must not call the store.
class SessionStore
{
public:
    /// Opens (creating when missing) the database at `databaseFile`, creating its folder, and
    /// applies the missing migrations. Throws StoreError when the file is not a whole SQLite
    /// database, was written by a newer Quillet (Kind::newerVersion), cannot be migrated, or
    /// cannot take a row where the next save would write it (a row of each table is written and
    /// rolled back); the file is then left as it was.
    explicit SessionStore(const QString &databaseFile);
    /// What an open that another program's lock held off for longer than the wait does.
    enum class WhenLocked {
        fail,           ///< it throws, as any failed open
        retryAtNextUse, ///< the store is there, closed, and opens at the first use after the lock is gone (a
                        ///< write waits for the lock again, a read gives its empty result at once)
    };
    SessionStore(const QString &databaseFile, WhenLocked whenLocked);
    ~SessionStore();

    SessionStore(const SessionStore &) = delete;
    SessionStore &operator=(const SessionStore &) = delete;

    /// The process-wide store over the data folder's quillet.sqlite, opened by the first caller
    /// from any thread as a launch opens it (HistoryOpen: a damaged file is mended or kept aside).
    /// nullptr when no history could be opened; it stays absent until the process ends, and
    /// callers then skip their reads and writes.
    static SessionStore *shared();

    /// How long any access waits for a lock another connection or program holds on the file
    /// before it fails with "database is locked".
    static constexpr int busyTimeoutMs = 5000;

    QString databaseFile() const { return m_databaseFile; }

    /// A connection to `file` as the store makes them, waiting up to `waitMs` for another's lock;
    /// throws SQLite::Exception or StoreError.
    static std::unique_ptr<SQLite::Database> connectTo(const QString &file, int flags, int waitMs);

    /// Reads the whole history, every table and index, off the GUI thread (under a second for
    /// 100,000 dictations), beside the writes. False when it found damage, which the next launch
    /// mends, or when it could not read; both logged.
    bool checkWhole();

    // Writes: one transaction each; throw StoreError.

    /// Inserts a new row; an existing id fails with the primary-key error.
    void save(const DictationSession &session);
    void deleteSession(const QString &id);
    void deleteAllSessions();
    /// The same, giving the ids of the rows it deleted (read in the same transaction), so their
    /// recordings can go and nothing else.
    QStringList deleteAllSessionsListingIds();
    void setStarred(const QString &id, bool starred);
    void setTopic(const QString &id, const QString &topic);
    /// Overwrites the cleaned text and ratio and marks cleanup applied; an unknown id is no error.
    void updateCleaned(const QString &id, const QString &cleanedText, double changeRatio);

    void addTerm(const DictionaryTerm &term);
    /// Writes the entry's `term` and `replacement` over the stored row with its id. The use count
    /// and last use stay as stored: dictations may have recorded uses since the entry was read.
    /// Throws StoreError::Kind::recordNotFound when no row has that id.
    void updateTerm(const DictionaryTerm &term);
    void deleteTerm(const QString &id);
    /// One use per text, in order, for every entry whose term equals it exactly; all or nothing.
    void recordTermUse(const QStringList &termTexts);

    /// Insert or overwrite by id. A bundleId already held by another rule fails on its uniqueness.
    void saveAppRule(const AppRule &rule);
    void deleteAppRule(const QString &id);

    // Reads: never throw.

    qint64 count();
    /// History listing. A non-empty `matching` is searched with LIKE "%matching%" (its own % and _
    /// act as wildcards; ASCII letters match either case) in cleanedText, rawText, appName and
    /// topic; `since` keeps rows created at or after it; `limit` caps the rows.
    QList<DictationSession> fetchSessions(const std::optional<QString> &matching, const std::optional<QDateTime> &since,
                                          bool favouritesOnly, HistorySort sort, qint64 limit);
    /// Rows created at or after `from` and before `to` (each bound only when given), oldest first.
    QList<DictationSession> fetchSessions(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to);
    /// Newest rows without a topic and with at least 8 words.
    QList<DictationSession> fetchUntaggedSessions(qint64 limit);
    /// Every entry, by term under the localized case-insensitive collation.
    QList<DictionaryTerm> fetchTerms();
    /// Every rule, by appName under the localized case-insensitive collation.
    QList<AppRule> fetchAppRules();

    // Insights (SessionStoreInsights.cpp): computed from the stored rows on every call.

    /// The dashboard of a period in the local calendar at the current time. Runs on the caller's
    /// thread (off the GUI thread: it reads the whole period); never fails, a failed read counts as
    /// no dictations.
    DashboardData dashboardData(DashboardPeriod period);
    /// The same at a given time in a given calendar.
    DashboardData dashboardData(DashboardPeriod period, const Calendar &calendar, const QDateTime &now);
    /// What insights count in the rows fetchSessions(from, to) gives, in the same order, measured
    /// while they are read. Empty when the read fails, as there.
    QList<SessionFigures> fetchFigures(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to);
    /// Habit counts over the raw transcripts of `sessions` (see DashboardAggregation::habits).
    static QList<DashboardData::HabitCount> habits(const QList<DictationSession> &sessions);

    /// Runs `fn` on a read connection of its own, beside the writes, for a page's read that no
    /// function above covers. `fn` must only read. False when the store is closed or the read
    /// failed (logged like every failed read).
    bool withReadConnection(const std::function<void(SQLite::Database &)> &fn);

    // For backup and restore.

    /// Runs `fn` on the write connection while holding its lock, so no other write interleaves
    /// (for example `VACUUM INTO ?` or SQLite's backup API for a consistent copy). Throws
    /// StoreError::Kind::closed when the connection is closed; SQLite errors from `fn` come out
    /// as StoreError.
    void withConnection(const std::function<void(SQLite::Database &)> &fn);

    /// Writes a whole, consistent copy of the database to `target` (VACUUM INTO) from a connection
    /// of its own, beside the writes: a save goes on meanwhile, and is in the copy whole or not at
    /// all. Throws StoreError (Kind::closed when the store is closed).
    void snapshotTo(const QString &target);

    /// Waits for every access to end, closes every connection, runs `fn` (which may replace the database file
    /// and its side files), then opens and migrates the file again. Whatever `fn` throws is rethrown
    /// after the reopen attempt. Returns false when the reopen failed: the store then behaves as
    /// closed (reads give empty results, writes throw StoreError::Kind::closed) and the failure is
    /// logged.
    bool withConnectionClosed(const std::function<void()> &fn);

private:
    void open(int waitMs);
    void openConnections(int waitMs);
    /// Throws StoreError when `db` is damaged where the next save or read goes, or locked; any
    /// other failure of the check is logged and lets the open go on.
    static void checkWritable(SQLite::Database &db, bool searchIndexed);
    /// Opens the file when an open is due again after a lock; a no-op otherwise.
    void openIfDue(int waitMs);

    // The write path (SessionStoreWrites.cpp).

    /// One caller's write, waiting for its turn or for a commit another caller ran for it.
    struct QueuedWrite
    {
        const std::function<void(SQLite::Database &)> *fn = nullptr;
        std::exception_ptr error;
        bool done = false;
    };
    /// Runs `fn` in a write transaction of its own or, when other writes wait with it, in a
    /// savepoint of one transaction they all share: each all or nothing, each returning once the
    /// commit is stored. Throws what `fn` threw (SQLite errors as StoreError).
    void write(const std::function<void(SQLite::Database &)> &fn);
    void commitTogether(const std::vector<QueuedWrite *> &group);
    /// Empties the sessions table and its search index inside the caller's write transaction.
    void deleteEveryRow(SQLite::Database &db);
    /// Called by SQLite after each commit on the write connection, with the frames in the log.
    static int onCommit(void *store, sqlite3 *db, const char *name, int frames);
    void startCheckpoints();
    void stopCheckpoints();
    /// Copies the log into the database file as far as no read still needs it, holding up the
    /// writes only for the last few pages. False when a read kept part of it back.
    bool checkpoint();

    template <typename Result, typename Fn>
    Result read(Fn &&fn);
    void readFailed(const QString &description);
    /// Remembers, once per process, that a read or write met damage: the next launch mends it.
    void damageMet(const StoreError &error);
    void readSucceeded();
    static std::unique_ptr<SQLite::Database> openReader(const QString &file);
    /// An idle read connection, or a new one while fewer than kMostReaders are open; waits for one
    /// to come back otherwise. Throws StoreError when a new one cannot be opened.
    std::unique_ptr<SQLite::Database> takeReader();
    void giveBack(std::unique_ptr<SQLite::Database> reader);

    /// Page reads run at once on at most this many threads; more wait for a connection.
    static constexpr int kMostReaders = 4;
    /// The log is copied into the file each time it has grown by this many pages (SQLite's own
    /// figure for the same, about 4 MB).
    static constexpr int kCheckpointFrames = 1000;
    /// How soon a copy that a read held back is tried again.
    static constexpr std::chrono::milliseconds kCheckpointRetry{50};

    const QString m_databaseFile;
    // Reads and checkpoints hold m_connections shared for their length, opening and closing hold
    // it alone; it is taken before m_writeMutex when both are needed.
    std::shared_mutex m_connections;
    std::mutex m_writeMutex;
    std::unique_ptr<SQLite::Database> m_writer;
    bool m_readersAllowed = false; ///< with a write-ahead log; without, reads use m_writer
    std::mutex m_readersMutex;     ///< guards the two below
    std::condition_variable m_readerReturned;
    std::vector<std::unique_ptr<SQLite::Database>> m_idleReaders;
    int m_readersOpen = 0;
    std::mutex m_failureMutex;                ///< guards m_lastReadFailure
    bool m_searchIndexed = false;             ///< the search index is built and kept in step
    std::optional<QString> m_lastReadFailure; ///< logged already; cleared by a successful read
    std::atomic<bool> m_openDue = false;      ///< the open failed on a lock and is tried at each use
    std::atomic<bool> m_damageNoted = false;  ///< a read or write met damage, noted for the next launch

    std::mutex m_queueMutex; ///< guards the three below
    std::condition_variable m_queueMoved;
    std::vector<QueuedWrite *> m_queued; ///< in arrival order
    bool m_committing = false;           ///< a caller is running a group of writes

    std::mutex m_checkpointMutex; ///< guards the four below
    std::condition_variable m_checkpointWanted;
    bool m_checkpointDue = false;
    bool m_stopping = false;
    int m_framesAtCheckpoint = 0; ///< the log's length when a checkpoint was last asked for
    // Used by m_checkpointThread under m_connections held shared, reset under it held alone.
    std::unique_ptr<SQLite::Database> m_checkpointer;
    std::optional<QString> m_lastCheckpointFailure; ///< logged already; cleared by a checkpoint that works
    std::thread m_checkpointThread;
};
