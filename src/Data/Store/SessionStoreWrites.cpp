// The write path of the session store: writes queued while another commits share one commit,
// and the write-ahead log is copied into the database file on a thread of its own.

#include "Data/Store/SessionStore.h"

#include "App/Base/Log.h"
#include "Data/Records/StoredDate.h"
#include "Data/Store/DatabaseMigrator.h"
#include "Data/Store/RecordRows.h"
#include "Data/Store/SqlText.h"
#include "Data/Store/SqliteErrors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

namespace {

using SqlText::sql;
using SqlText::utf8;

/// `error` as the caller of a write receives it: SQLite's own errors as StoreError.
std::exception_ptr forCaller(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SQLite::Exception &e) {
        return std::make_exception_ptr(SqliteErrors::toStoreError(e));
    } catch (...) {
        return error;
    }
}

} // namespace

void SessionStore::write(const std::function<void(SQLite::Database &)> &fn)
{
    openIfDue(busyTimeoutMs); // a write waits for the lock, as it would on an open store
    QueuedWrite mine{&fn, nullptr, false};
    std::unique_lock queue(m_queueMutex);
    m_queued.push_back(&mine);
    // The first in line runs every write that waits at that moment; those that come meanwhile
    // wait for the next turn. A sync of the log costs the same for one row as for ten, and under
    // load it is what a save spends most of its time on: writes that had to wait share one.
    m_queueMoved.wait(queue, [&] { return mine.done || (!m_committing && m_queued.front() == &mine); });
    if (!mine.done) {
        m_committing = true;
        std::vector<QueuedWrite *> group;
        group.swap(m_queued);
        queue.unlock();
        commitTogether(group);
        queue.lock();
        m_committing = false;
        for (QueuedWrite *write : group)
            write->done = true;
        m_queueMoved.notify_all();
    }
    queue.unlock();
    if (!mine.error)
        return;
    try {
        std::rethrow_exception(mine.error);
    } catch (const StoreError &e) {
        damageMet(e);
        throw;
    }
}

void SessionStore::commitTogether(const std::vector<QueuedWrite *> &group)
{
    const auto failRest = [&group](std::exception_ptr error) {
        for (QueuedWrite *write : group) {
            if (!write->error)
                write->error = error;
        }
    };
    std::lock_guard lock(m_writeMutex);
    if (!m_writer) {
        failRest(
            std::make_exception_ptr(StoreError(StoreError::Kind::closed, QStringLiteral("the database is closed"))));
        return;
    }
    SQLite::Database &db = *m_writer;
    try {
        // The write lock taken at the start, where waiting for it is safe: a transaction that
        // read first could find its snapshot outdated once it got the lock, and fail at once.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        if (group.size() == 1) {
            (*group.front()->fn)(db);
        } else {
            for (QueuedWrite *write : group) {
                db.exec("SAVEPOINT queued");
                try {
                    (*write->fn)(db);
                    db.exec("RELEASE queued");
                } catch (...) {
                    write->error = forCaller(std::current_exception());
                    if (sqlite3_get_autocommit(db.getHandle())) {
                        // SQLite rolled the whole transaction back (a full disk, an I/O error):
                        // the writes before this one are gone with it.
                        failRest(write->error);
                        return;
                    }
                    db.exec("ROLLBACK TO queued; RELEASE queued");
                }
            }
        }
        transaction.commit();
    } catch (...) {
        failRest(forCaller(std::current_exception()));
    }
}

int SessionStore::onCommit(void *store, sqlite3 *, const char *, int frames)
{
    auto *self = static_cast<SessionStore *>(store);
    std::lock_guard lock(self->m_checkpointMutex);
    if (frames < self->m_framesAtCheckpoint)
        self->m_framesAtCheckpoint = 0; // the log started over from its beginning
    if (frames - self->m_framesAtCheckpoint >= kCheckpointFrames) {
        self->m_framesAtCheckpoint = frames;
        self->m_checkpointDue = true;
        self->m_checkpointWanted.notify_one();
    }
    return SQLITE_OK;
}

void SessionStore::startCheckpoints()
{
    m_checkpointThread = std::thread([this] {
        std::unique_lock lock(m_checkpointMutex);
        bool behind = false;
        while (true) {
            const auto wanted = [this] { return m_checkpointDue || m_stopping; };
            // A read that held the copy back ends soon; the log grows until the copy catches up.
            if (behind)
                m_checkpointWanted.wait_for(lock, kCheckpointRetry, wanted);
            else
                m_checkpointWanted.wait(lock, wanted);
            if (m_stopping)
                return;
            m_checkpointDue = false;
            lock.unlock();
            behind = !checkpoint();
            lock.lock();
        }
    });
}

void SessionStore::stopCheckpoints()
{
    {
        std::lock_guard lock(m_checkpointMutex);
        m_stopping = true;
        m_checkpointWanted.notify_one();
    }
    m_checkpointThread.join();
}

bool SessionStore::checkpoint()
{
    // Held shared, as a read holds it: closing the store waits for the checkpoint to end.
    std::shared_lock connections(m_connections);
    if (!m_writer || !m_readersAllowed)
        return true;
    QString failure;
    bool caughtUp = false;
    try {
        if (!m_checkpointer) {
            m_checkpointer = connectTo(m_databaseFile, 0, busyTimeoutMs);
            m_checkpointer->exec("PRAGMA synchronous = FULL");
        }
        // Passive: it copies what no read still needs and takes no lock a write waits for.
        sqlite3 *handle = m_checkpointer->getHandle();
        int logged = 0;
        int copied = 0;
        int code = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
        if (code == SQLITE_OK && copied == logged) {
            // The log starts over from its beginning, instead of growing, only at a write that
            // begins once all of it is copied; saves go on meanwhile, so the few pages they added
            // are copied while no write runs. They then wait that long, once in a thousand pages.
            std::lock_guard lock(m_writeMutex);
            code = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
        }
        caughtUp = code == SQLITE_OK && copied == logged;
        if (code != SQLITE_OK && code != SQLITE_BUSY)
            failure = QString::fromUtf8(sqlite3_errmsg(handle));
    } catch (const SQLite::Exception &e) {
        failure = SqliteErrors::toStoreError(e).description();
    } catch (const StoreError &e) {
        failure = e.description();
    }
    // A log that is not copied only grows; the saves in it are safe. One line per run of failures.
    if (failure.isEmpty()) {
        m_lastCheckpointFailure.reset();
    } else if (m_lastCheckpointFailure != failure) {
        m_lastCheckpointFailure = failure;
        Log::shared().append(QStringLiteral("store: checkpoint failed, ") + failure);
    }
    return caughtUp || !failure.isEmpty();
}

void SessionStore::save(const DictationSession &session)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(db, sql({"INSERT INTO sessions (", RecordRows::sessionColumns,
                                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"}));
        RecordRows::bind(q, 1, session);
        q.exec();
    });
}

void SessionStore::deleteSession(const QString &id)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(db, "DELETE FROM sessions WHERE id = ?");
        q.bind(1, utf8(id));
        q.exec();
    });
}

void SessionStore::deleteAllSessions()
{
    write([this](SQLite::Database &db) { deleteEveryRow(db); });
}

QStringList SessionStore::deleteAllSessionsListingIds()
{
    QStringList ids;
    write([this, &ids](SQLite::Database &db) {
        SQLite::Statement query(db, "SELECT id FROM sessions");
        while (query.executeStep())
            ids.append(QString::fromUtf8(query.getColumn(0).getText()));
        deleteEveryRow(db);
    });
    return ids;
}

void SessionStore::deleteEveryRow(SQLite::Database &db)
{
    if (!m_searchIndexed) {
        db.exec("DELETE FROM sessions");
        return;
    }
    // The index emptied at once rather than row by row (seconds for a long history); all in
    // this transaction, so the trigger is back whatever happens.
    db.exec(std::string("INSERT INTO sessions_search(sessions_search) VALUES ('delete-all');"
                        "DROP TRIGGER ")
            + DatabaseMigrator::searchDeleteTrigger + ";DELETE FROM sessions;"
            + DatabaseMigrator::searchDeleteTriggerSql());
}

void SessionStore::setStarred(const QString &id, bool starred)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(db, "UPDATE sessions SET starred = ? WHERE id = ?");
        q.bind(1, starred ? 1 : 0);
        q.bind(2, utf8(id));
        q.exec();
    });
}

void SessionStore::setTopic(const QString &id, const QString &topic)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(db, "UPDATE sessions SET topic = ? WHERE id = ?");
        q.bind(1, utf8(topic));
        q.bind(2, utf8(id));
        q.exec();
    });
}

void SessionStore::updateCleaned(const QString &id, const QString &cleanedText, double changeRatio)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(db,
                            "UPDATE sessions SET cleanedText = ?, changeRatio = ?, cleanupApplied = 1 WHERE id = ?");
        q.bind(1, utf8(cleanedText));
        q.bind(2, changeRatio);
        q.bind(3, utf8(id));
        q.exec();
    });
}

void SessionStore::addTerm(const DictionaryTerm &term)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(
            db, sql({"INSERT INTO dictionary (", RecordRows::termColumns, ") VALUES (?, ?, ?, ?, ?, ?, ?)"}));
        RecordRows::bind(q, 1, term);
        q.exec();
    });
}

void SessionStore::updateTerm(const DictionaryTerm &term)
{
    write([&](SQLite::Database &db) {
        // Only what an edit changes: writing the caller's copy of useCount and lastUsedAt would
        // undo the uses that dictations recorded after that copy was read.
        SQLite::Statement q(db, "UPDATE dictionary SET term = ?, replacement = ? WHERE id = ?");
        q.bind(1, utf8(term.term));
        if (term.replacement)
            q.bind(2, utf8(*term.replacement));
        else
            q.bind(2);
        q.bind(3, utf8(term.id));
        if (q.exec() == 0) {
            throw StoreError(StoreError::Kind::recordNotFound,
                             QStringLiteral("no row of table dictionary has the id %1").arg(term.id));
        }
    });
}

void SessionStore::deleteTerm(const QString &id)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(db, "DELETE FROM dictionary WHERE id = ?");
        q.bind(1, utf8(id));
        q.exec();
    });
}

void SessionStore::recordTermUse(const QStringList &termTexts)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(db, "UPDATE dictionary SET useCount = useCount + 1, lastUsedAt = ? WHERE term = ?");
        for (const QString &text : termTexts) {
            q.reset();
            q.bind(1, utf8(StoredDate::toText(QDateTime::currentDateTimeUtc())));
            q.bind(2, utf8(text));
            q.exec();
        }
    });
}

void SessionStore::saveAppRule(const AppRule &rule)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement update(db, "UPDATE appRules SET id = ?, bundleId = ?, appName = ?, cleanupOverride = ?, "
                                     "languageOverride = ?, createdAt = ?, styleOverride = ? WHERE id = ?");
        RecordRows::bind(update, 1, rule);
        update.bind(8, utf8(rule.id));
        if (update.exec() > 0)
            return;
        SQLite::Statement insert(
            db, sql({"INSERT INTO appRules (", RecordRows::ruleColumns, ") VALUES (?, ?, ?, ?, ?, ?, ?)"}));
        RecordRows::bind(insert, 1, rule);
        insert.exec();
    });
}

void SessionStore::deleteAppRule(const QString &id)
{
    write([&](SQLite::Database &db) {
        SQLite::Statement q(db, "DELETE FROM appRules WHERE id = ?");
        q.bind(1, utf8(id));
        q.exec();
    });
}
