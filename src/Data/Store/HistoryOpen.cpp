#include "Data/Store/HistoryOpen.h"

#include "App/Base/AppPaths.h"
#include "App/Base/DurableFile.h"
#include "App/Base/Log.h"
#include "Data/Store/DamagedDatabase.h"
#include "Data/Store/DatabaseMigrator.h"
#include "Data/Store/RecordingsHold.h"
#include "Data/Store/SqliteErrors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace HistoryOpen {

Notice::Notice(Kind kind, QString file)
    : kind(kind)
    , file(std::move(file))
    , identity(DamagedDatabase::fileIdentity(this->file))
{
}

namespace {

std::mutex hooksMutex;
std::function<void()> mendStarting;
std::function<void(const QString &)> swapStep;

void log(const QString &line)
{
    Log::shared().append(QStringLiteral("store: ") + line);
}

void step(const QString &name)
{
    std::function<void(const QString &)> hook;
    {
        std::lock_guard lock(hooksMutex);
        hook = swapStep;
    }
    if (hook)
        hook(name);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// A system call's failure as the store's errors read.
StoreError systemFailure(const QString &what)
{
    const int code = errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR;
    return StoreError(StoreError::Kind::database, what + QStringLiteral(": ") + systemError(), code);
}

/// What `fn` threw, as the store describes it; nothing when it ran through.
std::optional<StoreError> failureOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const SQLite::Exception &e) {
        return SqliteErrors::toStoreError(e);
    } catch (const StoreError &e) {
        return e;
    }
    return std::nullopt;
}

std::unique_ptr<SessionStore> openStore(const QString &databaseFile)
{
    return std::make_unique<SessionStore>(databaseFile, SessionStore::WhenLocked::retryAtNextUse);
}

qint64 fileSize(const QString &file)
{
    return QFileInfo(file).size();
}

/// The log and shared memory that a connection makes beside a file that had none: removed again,
/// so a file left unchanged is left exactly as it was found.
class SidesAsFound
{
public:
    explicit SidesAsFound(const QString &file)
        : m_log(file + QStringLiteral("-wal"))
        , m_memory(file + QStringLiteral("-shm"))
        , m_hadLog(DurableFile::present(m_log))
        , m_hadMemory(DurableFile::present(m_memory))
    {
    }
    /// Nothing may have been written to the file through them since: a log made here then holds
    /// nothing committed.
    void restore() const
    {
        if (!m_hadLog)
            QFile::remove(m_log);
        if (!m_hadMemory)
            QFile::remove(m_memory);
    }

private:
    QString m_log;
    QString m_memory;
    bool m_hadLog;
    bool m_hadMemory;
};

/// The path. Each step below either opens the store, or hands on to the next, or says what it
/// left and why.
class Opening
{
public:
    Opening(const QString &databaseFile, const QString &recordingsFolder, const QDateTime &now)
        : m_file(databaseFile)
        , m_recordings(recordingsFolder)
        , m_now(now)
        , m_mending(databaseFile + QStringLiteral(".mending"))
        , m_partial(databaseFile + QStringLiteral(".mending-partial"))
    {
    }

    Outcome run()
    {
        if (!AppPaths::ensurePrivateFolder(QFileInfo(m_file).absolutePath())) {
            log(QStringLiteral("open failed, cannot create the folder ") + QFileInfo(m_file).absolutePath());
            return std::move(m_out);
        }
        finishCutSwap();
        if (!DurableFile::present(m_file))
            startNewHistory();
        // Damage a read found, or a keep that a death cut short (the file has its kept name too):
        // an open would change the file before it finds the damage.
        if (DamagedDatabase::damageFound(m_file) || !DamagedDatabase::keptNameOf(m_file).isEmpty()) {
            log(QStringLiteral("damage was found in the history, mending it"));
            mend();
            return std::move(m_out);
        }
        try {
            m_out.store = openStore(m_file);
            return std::move(m_out);
        } catch (const StoreError &e) {
            log(QStringLiteral("open failed, ") + e.description());
            if (e.kind() == StoreError::Kind::newerVersion) {
                // Not ours to change: the newer Quillet that wrote it still reads it.
                m_out.notice = Notice(Notice::Kind::newerVersion, m_file);
                return std::move(m_out);
            }
            if (!DamagedDatabase::isDamage(e))
                return std::move(m_out);
        }
        mend();
        return std::move(m_out);
    }

private:
    /// A mended copy that a death kept from its place: the swap is finished, never started over
    /// (the copy may hold the only readable form of the rows).
    void finishCutSwap()
    {
        DamagedDatabase::removeWithSides(m_partial); // never whole
        if (!DurableFile::present(m_mending))
            return;
        if (!DurableFile::present(m_file)) {
            // Only a build that swapped by two renames leaves this: the copy is all there is.
            if (::rename(QFile::encodeName(m_mending).constData(), QFile::encodeName(m_file).constData()) == 0) {
                DurableFile::syncFolder(QFileInfo(m_file).absolutePath());
                log(QStringLiteral("put in its place the mended copy of a mend that was cut short"));
            } else {
                log(QStringLiteral("could not put the mended copy of a mend cut short in its place, ") + systemError());
            }
            return;
        }
        const QString kept = DamagedDatabase::keptNameOf(m_file);
        if (kept.isEmpty()) {
            // Not a swap of this build's, which names its copy only once the damaged file is
            // kept: kept too, in case it holds rows the file does not.
            const QString aside = DamagedDatabase::keptName(m_mending, m_now);
            if (::rename(QFile::encodeName(m_mending).constData(), QFile::encodeName(aside).constData()) == 0)
                log(QStringLiteral("a mended copy beside the history, of unknown age, kept as ") + aside);
            return;
        }
        if (!DamagedDatabase::linkAside(m_file, kept)) {
            log(QStringLiteral("could not finish a mend cut short, ") + systemError());
            return;
        }
        const DamagedDatabase::Lost lost = lostIn(kept);
        if (lost.any())
            holdRecordingsFor(kept);
        if (!DamagedDatabase::replace(m_file, m_mending)) {
            log(QStringLiteral("could not finish a mend cut short, ") + systemError());
            return;
        }
        log(QStringLiteral("finished a mend that was cut short; the damaged file kept as ") + kept);
        if (lost.any())
            tellLost(kept, lost);
    }

    /// No history where one belongs: a new one, which claims none of the recordings already there.
    void startNewHistory()
    {
        if (!DurableFile::createEmpty(m_file, true))
            return; // the store's open fails on its own and says so
        const QStringList kept = DamagedDatabase::keptFiles(m_file);
        log(kept.isEmpty() ? QStringLiteral("no history found, starting a new one")
                           : QStringLiteral("no history found beside the damaged one kept as %1, starting a new one")
                                 .arg(kept.constLast()));
        bool held = false;
        if (RecordingsHold::holdsAny(m_recordings)) {
            held = RecordingsHold::holdForEarlierHistory(m_recordings, m_now);
            if (held) {
                log(QStringLiteral("the recordings in %1 are left as an earlier history's").arg(m_recordings));
            } else {
                m_out.keepEveryRecording = true;
                log(QStringLiteral("could not mark the recordings in %1 as an earlier history's, %2; none is "
                                   "removed this time")
                        .arg(m_recordings, systemError()));
            }
        }
        if (kept.isEmpty())
            return;
        Notice notice(Notice::Kind::historyMissing, kept.constLast());
        if (held) {
            notice.recordings = m_recordings;
            notice.recordingsHeld = true;
        }
        m_out.notice = notice;
    }

    /// The file is damaged, or a read found it so. Whatever still reads is mended into a history
    /// that works; what does not is kept where it can be recovered.
    void mend()
    {
        {
            std::function<void()> starting;
            {
                std::lock_guard lock(hooksMutex);
                starting = mendStarting;
            }
            if (starting)
                starting();
        }
        QElapsedTimer timer;
        timer.start();
        const SidesAsFound sides(m_file);
        std::unique_ptr<SQLite::Database> damaged;
        DamagedDatabase::Lost lost;
        if (const auto failure = failureOf([&] {
                damaged = SessionStore::connectTo(m_file, 0, SessionStore::busyTimeoutMs);
                // Until it is mended, the file stays exactly as it was, its log beside it unplayed.
                sqlite3_db_config(damaged->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                DatabaseMigrator::refuseNewer(*damaged);
                DamagedDatabase::readHistory(*damaged);
                lost = DamagedDatabase::lostRows(*damaged);
            })) {
            damaged.reset();
            sides.restore();
            if (failure->kind() == StoreError::Kind::newerVersion) {
                // Not ours to change, damaged or not: the newer Quillet that wrote it still reads it.
                log(QStringLiteral("open failed, ") + failure->description());
                m_out.notice = Notice(Notice::Kind::newerVersion, m_file);
            } else if (DamagedDatabase::isDamage(*failure)) {
                log(QStringLiteral("the damage is more than an index's, ") + failure->description());
                keepAside();
            } else {
                leaveAsItIs(*failure);
            }
            return;
        }

        // An index holds nothing of its own: with every row read and none missing, the indexes
        // are made again from the rows, in place.
        if (!lost.any()) {
            QString mended;
            const auto inPlace = failureOf(
                [&] { mended = DamagedDatabase::mend(*damaged, DatabaseMigrator::hasSearchIndex(*damaged)); });
            if (!inPlace) {
                sqlite3_db_config(damaged->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
                damaged.reset();
                log(QStringLiteral("damaged indexes made again from the rows, which all read: %1, in %2 ms")
                        .arg(mended)
                        .arg(timer.elapsed()));
                openMended();
                return;
            }
            log(QStringLiteral("the indexes cannot be made again in place, ") + inPlace->description());
            if (!DamagedDatabase::isDamage(*inPlace) && !DamagedDatabase::isDuplicate(*inPlace)) {
                damaged.reset();
                sides.restore();
                leaveAsItIs(*inPlace);
                return;
            }
        } else {
            log(QStringLiteral("rows are missing that the indexes still list: %1 dictations, %2 dictionary entries, "
                               "%3 app rules")
                    .arg(lost.dictations)
                    .arg(lost.dictionaryEntries)
                    .arg(lost.appRules));
        }
        damaged.reset();

        // The rows go into a new file, whose indexes are made as they arrive. The damaged file is
        // kept as it is: it may hold more than what read.
        qint64 leftOut = 0;
        const auto copied = failureOf([&] {
            if (!DurableFile::createEmpty(m_partial, false))
                throw systemFailure(QStringLiteral("cannot create ") + m_partial);
            {
                auto copy = SessionStore::connectTo(m_partial, 0, SessionStore::busyTimeoutMs);
                DatabaseMigrator::migrate(*copy);
                leftOut = DamagedDatabase::copyRows(*copy, m_file);
            }
            if (!DurableFile::sync(m_partial))
                throw systemFailure(QStringLiteral("cannot write ") + m_partial);
        });
        sides.restore();
        if (copied) {
            DamagedDatabase::removeWithSides(m_partial);
            log(QStringLiteral("copying the rows failed, ") + copied->description());
            if (DamagedDatabase::isDamage(*copied))
                keepAside();
            else
                leaveAsItIs(*copied);
            return;
        }
        if (leftOut > 0)
            log(QStringLiteral("%1 rows left out of the copy, each a second row under a key another row holds")
                    .arg(leftOut));

        const QString kept = DamagedDatabase::keptName(m_file, m_now);
        const auto undo = [&](const QString &what) {
            const StoreError failure = systemFailure(what);
            DamagedDatabase::unlinkAside(m_file, kept);
            DamagedDatabase::removeWithSides(m_partial);
            leaveAsItIs(failure);
        };
        step(QStringLiteral("link"));
        if (!DamagedDatabase::linkAside(m_file, kept)) {
            undo(QStringLiteral("cannot keep the damaged file as ") + kept);
            return;
        }
        // Marked before the rows go: from here on, a launch may find the mended history.
        if (lost.any()) {
            step(QStringLiteral("hold"));
            holdRecordingsFor(kept);
        }
        step(QStringLiteral("mended"));
        if (::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_mending).constData()) != 0) {
            undo(QStringLiteral("cannot name the mended copy ") + m_mending);
            return;
        }
        DurableFile::syncFolder(QFileInfo(m_file).absolutePath());
        step(QStringLiteral("replace"));
        if (!DamagedDatabase::replace(m_file, m_mending)) {
            // Its log may be gone from beside it, not from beside its kept name: the next launch
            // finishes the swap.
            leaveAsItIs(systemFailure(QStringLiteral("cannot put the mended copy in place")));
            return;
        }
        log(QStringLiteral("the rows that read copied into a new file in %1 ms; the damaged file kept as %2")
                .arg(timer.elapsed())
                .arg(kept));
        openMended();
        if (lost.any())
            tellLost(kept, lost);
    }

    void openMended()
    {
        DamagedDatabase::clearDamageFound(m_file);
        try {
            m_out.store = openStore(m_file);
        } catch (const StoreError &e) {
            log(QStringLiteral("open failed after mending, ") + e.description());
            if (DamagedDatabase::isDamage(e))
                keepAside();
        }
    }

    /// The rows that `kept` lists in its indexes but no longer holds.
    static DamagedDatabase::Lost lostIn(const QString &kept)
    {
        DamagedDatabase::Lost lost;
        const SidesAsFound sides(kept);
        (void)failureOf([&] {
            auto db = SessionStore::connectTo(kept, 0, SessionStore::busyTimeoutMs);
            sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            lost = DamagedDatabase::lostRows(*db);
        });
        sides.restore();
        return lost;
    }

    void holdRecordingsFor(const QString &kept)
    {
        if (!RecordingsHold::holdsAny(m_recordings))
            return;
        m_held = RecordingsHold::holdFor(m_recordings, kept);
        if (m_held) {
            log(QStringLiteral("the recordings in %1 are left while the history kept as %2 is there")
                    .arg(m_recordings, kept));
        } else {
            m_out.keepEveryRecording = true;
            log(QStringLiteral("could not mark the recordings in %1 as those of the history kept as %2, %3; none "
                               "is removed this time")
                    .arg(m_recordings, kept, systemError()));
        }
    }

    void tellLost(const QString &kept, const DamagedDatabase::Lost &lost)
    {
        Notice notice(Notice::Kind::rowsLost, kept);
        notice.dictationsLost = lost.dictations;
        notice.dictionaryEntriesLost = lost.dictionaryEntries;
        notice.appRulesLost = lost.appRules;
        if (RecordingsHold::holdsAny(m_recordings)) {
            notice.recordings = m_recordings;
            notice.recordingsHeld = m_held;
        }
        m_out.notice = notice;
    }

    /// A mend that failed for want of room, a lock, a permission: nothing of it passes with
    /// keeping the file aside, which would only hide a readable history. It stays as it is, and
    /// the next launch mends it.
    void leaveAsItIs(const StoreError &failure)
    {
        const int primary = failure.resultCode() & 0xff;
        Notice notice(Notice::Kind::notMended, m_file);
        notice.diskFull = primary == SQLITE_FULL;
        notice.lockedByAnother = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        if (notice.diskFull) {
            notice.whyNotMended = QStringLiteral("the disk is full");
            // A copy of the rows, the file's size at most, and its journal.
            notice.roomNeeded = fileSize(m_file) + fileSize(m_file + QStringLiteral("-wal"));
        } else if (notice.lockedByAnother) {
            notice.whyNotMended = QStringLiteral("another program is using it");
        } else {
            notice.whyNotMended = failure.description();
        }
        log(QStringLiteral("the damaged history could not be mended, it stays as it is: ") + notice.whyNotMended);
        m_out.notice = notice;
    }

    /// A history whose rows cannot be read: every dictation from here on would be lost on it. It
    /// is kept whole for whoever can still recover part of it, and a new history takes its place.
    void keepAside()
    {
        const QString kept = DamagedDatabase::keptName(m_file, m_now);
        if (!DamagedDatabase::linkAside(m_file, kept)) {
            log(QStringLiteral("could not keep the damaged database aside, ") + systemError());
            return;
        }
        log(QStringLiteral("damaged database kept as ") + kept + QStringLiteral(", starting a new one"));
        Notice notice(Notice::Kind::keptDamaged, kept);
        // Before a new history takes the name: beside it, they would all look orphaned.
        const RecordingsHold::Place recordings = RecordingsHold::keepWith(m_recordings, kept);
        notice.recordings = recordings.folder;
        notice.recordingsMoved = recordings.moved;
        notice.recordingsHeld = recordings.held;
        if (recordings.moved)
            log(QStringLiteral("recordings kept as ") + recordings.folder);
        else if (recordings.held)
            log(QStringLiteral("could not move the recordings aside, they stay in ") + recordings.folder);
        else if (!recordings.folder.isEmpty()) {
            m_out.keepEveryRecording = true;
            log(QStringLiteral("could not move the recordings aside nor mark them, %1; none is removed this time")
                    .arg(systemError()));
        }
        const QString fresh = m_file + QStringLiteral(".new");
        DamagedDatabase::removeWithSides(fresh);
        const auto started = failureOf([&] {
            if (!DurableFile::createEmpty(fresh, false) || !DamagedDatabase::replace(m_file, fresh))
                throw systemFailure(QStringLiteral("cannot start a new history"));
            m_out.store = openStore(m_file);
        });
        if (started) {
            DamagedDatabase::removeWithSides(fresh);
            log(QStringLiteral("open failed, ") + started->description());
            notice.newHistoryStarted = false;
            notice.whyNoNewHistory = (started->resultCode() & 0xff) == SQLITE_FULL ? QStringLiteral("the disk is full")
                                                                                   : started->description();
        }
        DamagedDatabase::clearDamageFound(m_file);
        m_out.notice = notice;
    }

    const QString m_file;
    const QString m_recordings;
    const QDateTime m_now;
    const QString m_mending; ///< the whole mended copy, named so only once the damaged file is kept
    const QString m_partial; ///< the mended copy being written
    bool m_held = false;
    Outcome m_out;
};

std::mutex sharedMutex;
std::optional<Notice> sharedOutcomeNotice;
bool sharedKeepsAll = false;

} // namespace

Outcome open(const QString &databaseFile, const QString &recordingsFolder, const QDateTime &now)
{
    return Opening(databaseFile, recordingsFolder, now).run();
}

SessionStore *openShared()
{
    Outcome outcome = open(AppPaths::databaseFile(), AppPaths::recordingsFolder());
    std::lock_guard lock(sharedMutex);
    sharedOutcomeNotice = outcome.notice;
    sharedKeepsAll = outcome.keepEveryRecording;
    return outcome.store.release();
}

std::optional<Notice> sharedNotice()
{
    SessionStore::shared();
    std::lock_guard lock(sharedMutex);
    return sharedOutcomeNotice;
}

bool sharedKeepsEveryRecording()
{
    SessionStore::shared();
    std::lock_guard lock(sharedMutex);
    return sharedKeepsAll;
}

void setMendStarting(std::function<void()> starting)
{
    std::lock_guard lock(hooksMutex);
    mendStarting = std::move(starting);
}

void setSwapStep(std::function<void(const QString &step)> hook)
{
    std::lock_guard lock(hooksMutex);
    swapStep = std::move(hook);
}

} // namespace HistoryOpen
