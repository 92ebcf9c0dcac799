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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace HistoryOpen {

Notice::Notice(Kind kind, QString file)
    : kind(kind)
    , file(std::move(file))
    , identity(DamagedDatabase::fileIdentity(this->file))
{
}

namespace {

std::mutex hooksMutex;
std::function<void(Progress)> progressHook;
std::function<void(const QString &)> swapStep;

// Beside the database, what the user is still to be told about a kept file.
const QString kToTell = QStringLiteral(".to-tell");
// What a kept file's name adds to the database's, and its recordings folder's to the folder's.
const QString kKeptMark = QStringLiteral(".damaged-");
// Room an open of an intact history needs: its shared memory, and its log's usual growth.
constexpr qint64 kRoomToOpen = 4 << 20;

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

void progress(Progress what)
{
    std::function<void(Progress)> hook;
    {
        std::lock_guard lock(hooksMutex);
        hook = progressHook;
    }
    if (hook)
        hook(what);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// A system call's failure as the store's errors read.
StoreError systemFailure(const QString &what)
{
    const int error = errno;
    const int code = error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR;
    return StoreError(StoreError::Kind::database, what + QStringLiteral(": ") + systemError(), code, error);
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

/// The room left to this process on the disk that holds `folder`.
qint64 freeRoom(const QString &folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return std::numeric_limits<qint64>::max();
    // The blocks kept for the system are root's to use.
    return qint64(::geteuid() == 0 ? disk.f_bfree : disk.f_bavail) * qint64(disk.f_frsize);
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

/// Runs `fn` on a connection to `file` that changes nothing of it: no checkpoint when it closes,
/// and the side files it made removed again. What `fn` threw, or nothing.
std::optional<StoreError> readingOnly(const QString &file, int waitMs,
                                      const std::function<void(SQLite::Database &)> &fn)
{
    const SidesAsFound sides(file);
    const auto failure = failureOf([&] {
        auto db = SessionStore::connectTo(file, 0, waitMs);
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        fn(*db);
    });
    sides.restore();
    return failure;
}

const char *kindName(Notice::Kind kind)
{
    switch (kind) {
    case Notice::Kind::keptDamaged: return "keptDamaged";
    case Notice::Kind::newerVersion: return "newerVersion";
    case Notice::Kind::rowsLost: return "rowsLost";
    case Notice::Kind::notMended: return "notMended";
    case Notice::Kind::historyMissing: return "historyMissing";
    case Notice::Kind::notOpened: return "notOpened";
    case Notice::Kind::historyNotFound: return "historyNotFound";
    }
    return "";
}

/// A notice about a kept file, as it is remembered until the user has been told.
QJsonObject toJson(const Notice &notice)
{
    return {{QStringLiteral("kind"), QLatin1String(kindName(notice.kind))},
            {QStringLiteral("file"), notice.file},
            {QStringLiteral("identity"), notice.identity},
            {QStringLiteral("recordings"), notice.recordings},
            {QStringLiteral("recordingsMoved"), notice.recordingsMoved},
            {QStringLiteral("recordingsHeld"), notice.recordingsHeld},
            {QStringLiteral("dictationsLost"), notice.dictationsLost},
            {QStringLiteral("dictionaryEntriesLost"), notice.dictionaryEntriesLost},
            {QStringLiteral("appRulesLost"), notice.appRulesLost},
            {QStringLiteral("earlierRecordings"), notice.earlierRecordings},
            {QStringLiteral("unreadable"), notice.unreadable}};
}

std::optional<Notice> fromJson(const QJsonObject &o)
{
    const QString kind = o.value(QStringLiteral("kind")).toString();
    std::optional<Notice> notice;
    for (const Notice::Kind k : {Notice::Kind::keptDamaged, Notice::Kind::rowsLost, Notice::Kind::historyMissing,
                                 Notice::Kind::historyNotFound}) {
        if (kind == QLatin1String(kindName(k)))
            notice.emplace(k, o.value(QStringLiteral("file")).toString());
    }
    if (!notice)
        return notice;
    // What was remembered of the file, not what is at its path now.
    notice->identity = o.value(QStringLiteral("identity")).toString();
    notice->recordings = o.value(QStringLiteral("recordings")).toString();
    notice->recordingsMoved = o.value(QStringLiteral("recordingsMoved")).toBool();
    notice->recordingsHeld = o.value(QStringLiteral("recordingsHeld")).toBool();
    notice->dictationsLost = qMax<qint64>(0, o.value(QStringLiteral("dictationsLost")).toInteger());
    notice->dictionaryEntriesLost = qMax<qint64>(0, o.value(QStringLiteral("dictionaryEntriesLost")).toInteger());
    notice->appRulesLost = qMax<qint64>(0, o.value(QStringLiteral("appRulesLost")).toInteger());
    notice->earlierRecordings = qMax<qint64>(-1, o.value(QStringLiteral("earlierRecordings")).toInteger());
    notice->unreadable = o.value(QStringLiteral("unreadable")).toBool();
    return notice;
}

bool sameNotice(const Notice &a, const Notice &b)
{
    return a.kind == b.kind && a.file == b.file;
}

/// The notices remembered beside `databaseFile`, as they were written, oldest first.
std::vector<Notice> remembered(const QString &databaseFile)
{
    std::vector<Notice> notices;
    QFile note(databaseFile + kToTell);
    if (!note.open(QIODevice::ReadOnly))
        return notices;
    for (const QJsonValue &value : QJsonDocument::fromJson(note.read(256 * 1024)).array()) {
        if (const std::optional<Notice> notice = fromJson(value.toObject()))
            notices.push_back(*notice);
    }
    return notices;
}

/// Keeps `notices` beside `databaseFile`, whole; none: nothing there. False when it cannot.
bool rememberOnly(const QString &databaseFile, const std::vector<Notice> &notices)
{
    if (notices.empty()) {
        if (!QFile::remove(databaseFile + kToTell))
            return !DurableFile::present(databaseFile + kToTell);
        DurableFile::syncFolder(QFileInfo(databaseFile).absolutePath());
        return true;
    }
    QJsonArray array;
    for (const Notice &notice : notices)
        array.append(toJson(notice));
    return DurableFile::write(databaseFile + kToTell, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

/// The path. Each step below either opens the store, or hands on to the next, or says what it
/// left and why.
class Opening
{
public:
    Opening(const QString &databaseFile, const QString &recordingsFolder, const QDateTime &now, bool alone)
        : m_file(databaseFile)
        , m_folder(QFileInfo(databaseFile).absolutePath())
        , m_recordings(recordingsFolder)
        , m_now(now)
        , m_mending(databaseFile + QStringLiteral(".mending"))
        , m_partial(databaseFile + QStringLiteral(".mending-partial"))
        , m_alone(alone)
    {
    }

    Outcome run()
    {
        if (!AppPaths::ensurePrivateFolder(m_folder)) {
            notOpened(systemFailure(QStringLiteral("cannot create the folder ") + m_folder));
            return outcome();
        }
        RecordingsHold::settle(m_recordings, m_file);
        if (!finishCutSwap() || !finishCutKeep())
            return outcome();
        // SQLite drops the log of a file of no pages at the first read: whatever it holds is kept
        // with the file, untouched.
        if (fileSize(m_file) == 0 && fileSize(m_file + QStringLiteral("-wal")) > 0) {
            log(QStringLiteral("the history file is empty beside a log of %1 bytes, keeping both aside")
                    .arg(fileSize(m_file + QStringLiteral("-wal"))));
            keepAside();
            return outcome();
        }
        if (holdsNoHistory() && !startNewHistory())
            return outcome();
        // Damage a read found: an open would change the file before it finds the damage.
        if (DamagedDatabase::damageFound(m_file)) {
            log(QStringLiteral("damage was found in the history, mending it"));
            mend();
            return outcome();
        }
        try {
            m_out.store = openStore(m_file);
            return outcome();
        } catch (const StoreError &e) {
            log(QStringLiteral("open failed, ") + e.description());
            if (e.kind() == StoreError::Kind::newerVersion) {
                // Not ours to change: the newer Quillet that wrote it still reads it.
                m_out.notice = Notice(Notice::Kind::newerVersion, m_file);
                return outcome();
            }
            if (!DamagedDatabase::isDamage(e)) {
                notOpened(e);
                return outcome();
            }
        }
        mend();
        return outcome();
    }

private:
    /// What came of it: this open's notice, and those earlier launches could not show.
    Outcome outcome()
    {
        recall();
        return std::move(m_out);
    }

    /// A mended copy that a death kept from its place: the swap is finished, never started over
    /// (the copy may hold the only readable form of the rows). False when it cannot be finished
    /// for now: the launch then leaves everything as it is.
    bool finishCutSwap()
    {
        if (!m_alone) {
            // Another copy may be writing it, or about to put it in place.
            if (!DurableFile::present(m_mending) && !DurableFile::present(m_partial))
                return true;
            mayRename(QStringLiteral("the mended copy beside the history"));
            return false;
        }
        DamagedDatabase::removeWithSides(m_partial); // never whole
        if (!DurableFile::present(m_mending))
            return true;
        if (!DurableFile::present(m_file)) {
            // Only a build that swapped by two renames leaves this: the copy is all there is.
            if (::rename(QFile::encodeName(m_mending).constData(), QFile::encodeName(m_file).constData()) == 0) {
                DurableFile::syncFolder(m_folder);
                log(QStringLiteral("put in its place the mended copy of a mend that was cut short"));
            } else {
                log(QStringLiteral("could not put the mended copy of a mend cut short in its place, ") + systemError());
            }
            return true;
        }
        const QString kept = DamagedDatabase::keptNameOf(m_file);
        if (kept.isEmpty()) {
            // Not a swap of this build's, which names its copy only once the damaged file is
            // kept: kept too, in case it holds rows the file does not.
            const QString aside = DamagedDatabase::keptName(m_mending, m_now);
            if (::rename(QFile::encodeName(m_mending).constData(), QFile::encodeName(aside).constData()) == 0)
                log(QStringLiteral("a mended copy beside the history, of unknown age, kept as ") + aside);
            return true;
        }
        if (!DamagedDatabase::linkAside(m_file, kept)) {
            // Nothing may open the file meanwhile: it is the kept file too.
            leaveAsItIs(systemFailure(QStringLiteral("cannot finish a mend cut short")));
            return false;
        }
        const DamagedDatabase::Lost lost = lostIn(kept);
        std::optional<Notice> notice;
        if (lost.any()) {
            bool held = false;
            if (!holdRecordings(kept, m_mending, held)) {
                leaveAsItIs(systemFailure(QStringLiteral("cannot hold the recordings in ") + m_recordings));
                return false;
            }
            notice = lostNotice(kept, lost, held);
            remember(*notice);
        }
        if (!DamagedDatabase::replace(m_file, m_mending)) {
            cutShort(kept, systemFailure(QStringLiteral("cannot finish a mend cut short")));
            return false;
        }
        log(QStringLiteral("finished a mend that was cut short; the damaged file kept as ") + kept);
        m_out.notice = notice;
        return true;
    }

    /// A keep that a death cut short (or a step of it that failed) left the history still the file
    /// kept aside, perhaps without the log the kept name has. Nothing may write through either
    /// name: the history gets its log back, and its rows go into a copy that takes its place, or,
    /// where they do not read (or the keep had already taken the recordings with it), the keep is
    /// finished and a new history started. False when that was done here: the open has its outcome.
    bool finishCutKeep()
    {
        const QString kept = DamagedDatabase::keptNameOf(m_file);
        if (kept.isEmpty())
            return true;
        if (!mayRename(QStringLiteral("the history still kept as ") + kept))
            return false;
        log(QStringLiteral("the history is still the file kept as %1, a keep was cut short").arg(kept));
        if (!DamagedDatabase::giveBackSides(m_file, kept)) {
            leaveAsItIs(systemFailure(QStringLiteral("cannot give the history back the log kept as ") + kept));
            return false;
        }
        const QString recordingsKept = QDir::cleanPath(m_recordings) + kept.mid(kept.lastIndexOf(kKeptMark));
        const bool recordingsGone = !DurableFile::present(m_recordings) && QFileInfo(recordingsKept).isDir();
        // A rollback journal would be played into the file both names share by any read of it, and
        // a copy's write would begin the file of no pages it is attached from.
        if (recordingsGone || fileSize(m_file) == 0 || DurableFile::present(m_file + QStringLiteral("-journal"))
            || DurableFile::present(kept + QStringLiteral("-journal"))) {
            keepAside();
            return false;
        }
        mend();
        return false;
    }

    /// Whether there is no history to open: no file, or one without the dictations' table (empty,
    /// or a start that went no further). A file that cannot be read is not this: it is damaged.
    bool holdsNoHistory() const
    {
        if (!DurableFile::present(m_file))
            return true;
        bool none = false;
        // Not waited for: a lock means a history, which the open then waits for itself.
        (void)readingOnly(m_file, 0, [&none](SQLite::Database &db) {
            none =
                db.execAndGet("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'sessions'").getInt()
                == 0;
        });
        return none;
    }

    /// No history where one belongs: a new one, which must take none of the recordings already
    /// there for its own orphans. They are held as an earlier history's before it starts; where no
    /// hold can be written, no new history starts. False then: nothing is opened.
    bool startNewHistory()
    {
        const bool absent = !DurableFile::present(m_file);
        const QStringList kept = absent ? DamagedDatabase::keptFiles(m_file) : QStringList();
        if (!absent)
            log(QStringLiteral("the history file holds no history, starting a new one"));
        else if (kept.isEmpty())
            log(QStringLiteral("no history found, starting a new one"));
        else
            log(QStringLiteral("no history found beside the damaged one kept as %1, starting a new one")
                    .arg(kept.constLast()));
        bool listed = true;
        const QStringList found = RecordingsHold::recordingsIn(m_recordings, &listed);
        const QStringList recordings = listed ? found : RecordingsHold::everythingIn(m_recordings);
        if (!recordings.isEmpty()) {
            const RecordingsHold::Written written =
                RecordingsHold::holdForEarlierHistory(m_recordings, m_file, m_now, recordings);
            if (written == RecordingsHold::Written::nowhere) {
                const StoreError failure = systemFailure(
                    QStringLiteral("cannot hold the recordings in %1 as an earlier history's").arg(m_recordings));
                log(failure.description() + QStringLiteral(", no new history is started"));
                notOpened(failure);
                return false;
            }
            log(QStringLiteral("the %1recordings in %2 are left as an earlier history's%3")
                    .arg(listed ? QString::number(recordings.size()) + QLatin1Char(' ') : QString(), m_recordings,
                         waitingNote(written)));
        }
        // Told where something was there before: a kept file, earlier recordings, a file that is
        // no history. A home with nothing in it starts without a word, and so does the empty
        // file a keep put in the damaged one's place before a death, whose own message tells.
        // Remembered before the new history is there: a death then leaves it to be told.
        const std::vector<Notice> toTell = absent ? std::vector<Notice>() : remembered(m_file);
        const bool keepsOwn = fileSize(m_file) == 0 && std::any_of(toTell.cbegin(), toTell.cend(), [](const Notice &n) {
                                  return n.kind == Notice::Kind::keptDamaged;
                              });
        if (!keepsOwn && (!kept.isEmpty() || !recordings.isEmpty() || fileSize(m_file) > 0)) {
            Notice notice = kept.isEmpty() ? Notice(Notice::Kind::historyNotFound, m_file)
                                           : Notice(Notice::Kind::historyMissing, kept.constLast());
            notice.unreadable = !absent;
            if (!recordings.isEmpty()) {
                notice.recordings = m_recordings;
                notice.recordingsHeld = true;
                notice.earlierRecordings = listed ? recordings.size() : -1;
            }
            m_out.notice = notice;
            remember(notice);
        }
        if (absent && !DurableFile::createEmpty(m_file, true))
            log(QStringLiteral("cannot create ") + m_file + QStringLiteral(", ") + systemError());
        step(QStringLiteral("open"));
        return true;
    }

    /// The file is damaged, or a read found it so. Whatever still reads is mended into a history
    /// that works; what does not is kept where it can be recovered.
    void mend()
    {
        progress(Progress::mending);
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
        // are made again from the rows, in place, and kept only when that makes the file whole.
        // Never in a file that is a kept file too.
        const bool shared = !DamagedDatabase::keptNameOf(m_file).isEmpty();
        if (!lost.any() && !shared) {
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
        } else if (lost.any()) {
            log(QStringLiteral("rows are missing that the indexes still list: %1 dictations, %2 dictionary entries, "
                               "%3 app rules")
                    .arg(lost.dictations)
                    .arg(lost.dictionaryEntries)
                    .arg(lost.appRules));
        }
        damaged.reset();
        if (!mayRename(QStringLiteral("the copy of the damaged history's rows"))) {
            sides.restore();
            return;
        }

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
                // Whatever made the damaged file so may have reached the copy: it is used only whole.
                if (const QStringList problems = DamagedDatabase::problems(*copy); !problems.isEmpty())
                    throw StoreError(StoreError::Kind::database,
                                     QStringLiteral("the copy of the rows is not whole either, ")
                                         + DamagedDatabase::describeProblems(problems),
                                     SQLITE_IOERR);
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
            forget(kept);
            leaveAsItIs(failure);
        };
        step(QStringLiteral("link"));
        if (!DamagedDatabase::linkAside(m_file, kept)) {
            undo(QStringLiteral("cannot keep the damaged file as ") + kept);
            return;
        }
        // Held, and the user's message remembered, before the rows go: from here on, a launch may
        // find the mended history.
        std::optional<Notice> notice;
        if (lost.any()) {
            step(QStringLiteral("hold"));
            bool held = false;
            if (!holdRecordings(kept, m_partial, held)) {
                undo(QStringLiteral("cannot hold the recordings in ") + m_recordings);
                return;
            }
            notice = lostNotice(kept, lost, held);
            remember(*notice);
        }
        step(QStringLiteral("mended"));
        if (::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_mending).constData()) != 0) {
            undo(QStringLiteral("cannot name the mended copy ") + m_mending);
            return;
        }
        DurableFile::syncFolder(m_folder);
        step(QStringLiteral("replace"));
        if (!DamagedDatabase::replace(m_file, m_mending)) {
            // Its log may be gone from beside it, not from beside its kept name: the next launch
            // finishes the swap.
            cutShort(kept, systemFailure(QStringLiteral("cannot put the mended copy in place")));
            return;
        }
        log(QStringLiteral("the rows that read copied into a new file in %1 ms; the damaged file kept as %2")
                .arg(timer.elapsed())
                .arg(kept));
        openMended();
        if (notice && !m_out.notice)
            m_out.notice = notice;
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
            else
                notOpened(e);
        }
    }

    /// The rows that `kept` lists in its indexes but no longer holds.
    static DamagedDatabase::Lost lostIn(const QString &kept)
    {
        DamagedDatabase::Lost lost;
        (void)readingOnly(kept, SessionStore::busyTimeoutMs,
                          [&lost](SQLite::Database &db) { lost = DamagedDatabase::lostRows(db); });
        return lost;
    }

    /// The recordings that no dictation of the history at `history` names: the lost dictations'
    /// among them. All of them, when its dictations or the recordings folder cannot be read.
    QStringList withoutDictationIn(const QString &history) const
    {
        QSet<QString> ids;
        const auto failure = readingOnly(history, SessionStore::busyTimeoutMs, [&ids](SQLite::Database &db) {
            SQLite::Statement q(db, "SELECT id FROM sessions");
            while (q.executeStep())
                ids.insert(QString::fromUtf8(q.getColumn(0).getText()));
        });
        bool readable = true;
        const QStringList all = RecordingsHold::recordingsIn(m_recordings, &readable);
        if (failure || !readable)
            return RecordingsHold::everythingIn(m_recordings);
        QStringList names;
        for (const QString &name : all) {
            if (!ids.contains(name.chopped(4)))
                names << name;
        }
        return names;
    }

    /// Holds the recordings that no dictation of `history`, the mended copy, names, as those of the
    /// history kept as `kept`; `held` says whether there were any. False, with errno set, when no
    /// hold could be written.
    bool holdRecordings(const QString &kept, const QString &history, bool &held)
    {
        const QStringList names = withoutDictationIn(history);
        held = !names.isEmpty();
        if (!held)
            return true;
        const RecordingsHold::Written written = RecordingsHold::holdFor(m_recordings, m_file, kept, names);
        if (written == RecordingsHold::Written::nowhere) {
            const int error = errno;
            log(QStringLiteral("could not hold the recordings in %1 as those of the history kept as %2, %3")
                    .arg(m_recordings, kept, systemError()));
            errno = error;
            return false;
        }
        log(QStringLiteral("the %1 recordings in %2 without a dictation in the mended history are left while the "
                           "history kept as %3 is there%4")
                .arg(names.size())
                .arg(m_recordings, kept, waitingNote(written)));
        return true;
    }

    static QString waitingNote(RecordingsHold::Written written)
    {
        return written == RecordingsHold::Written::besideHistory
                   ? QStringLiteral("; the recordings folder cannot take the hold, it waits beside the history")
                   : QString();
    }

    /// `held`: recordings that the kept file's dictations may have are held for it.
    Notice lostNotice(const QString &kept, const DamagedDatabase::Lost &lost, bool held) const
    {
        Notice notice(Notice::Kind::rowsLost, kept);
        notice.dictationsLost = lost.dictations;
        notice.dictionaryEntriesLost = lost.dictionaryEntries;
        notice.appRulesLost = lost.appRules;
        if (held) {
            notice.recordings = m_recordings;
            notice.recordingsHeld = true;
        }
        return notice;
    }

    /// Says why in `notice`: a full disk, whichever code SQLite gives it as (its own "full", or an
    /// I/O error making the shared memory or the log where next to no room is left), another
    /// program's lock, or the error itself. `room`: what to free on a full disk.
    void describe(const StoreError &failure, Notice &notice, qint64 room) const
    {
        const int primary = failure.resultCode() & 0xff;
        const bool fromTheSystem = primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN;
        const int system = fromTheSystem ? failure.systemError() : 0;
        // The system's own reason decides where there is one: SQLite calls only ENOSPC full, a
        // quota's EDQUOT an I/O error, and statvfs does not see quotas.
        if (system != 0) {
            notice.diskFull = system == ENOSPC || system == EDQUOT;
            notice.quotaFull = system == EDQUOT;
        } else {
            notice.diskFull = primary == SQLITE_FULL || (fromTheSystem && freeRoom(m_folder) < kRoomToOpen);
        }
        notice.lockedByAnother = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        if (notice.diskFull) {
            notice.why =
                notice.quotaFull ? QStringLiteral("your disk quota is used up") : QStringLiteral("the disk is full");
            notice.roomNeeded = room;
        } else if (notice.lockedByAnother) {
            notice.why = QStringLiteral("another program is using it");
        } else {
            notice.why = failure.description();
        }
    }

    /// Without the lock against other copies, nothing takes the history's place: another copy may
    /// be at the same step. `what` is left as it is, and the user told. False then.
    bool mayRename(const QString &what)
    {
        if (m_alone)
            return true;
        log(what + QStringLiteral(" is left as it is, the history is not locked against other copies of Quillet"));
        Notice notice(Notice::Kind::notMended, m_file);
        notice.why = QStringLiteral("it could not be locked against another copy of Quillet");
        m_out.notice = notice;
        return false;
    }

    /// A mended copy that could not take the place of the history kept as `kept`: the next launch
    /// puts it there, and tells then what it remembered for the user about `kept`.
    void cutShort(const QString &kept, const StoreError &failure)
    {
        leaveAsItIs(failure);
        m_unfinished = kept;
    }

    /// A history that cannot be opened for a reason other than damage: left as it is, and said.
    void notOpened(const StoreError &failure)
    {
        Notice notice(Notice::Kind::notOpened, m_file);
        describe(failure, notice, qMax(kRoomToOpen, fileSize(m_file + QStringLiteral("-wal"))));
        log(QStringLiteral("the history could not be opened, it stays as it is: ") + notice.why);
        m_out.notice = notice;
    }

    /// A mend that failed for want of room, a lock, a permission: nothing of it passes with
    /// keeping the file aside, which would only hide a readable history. It stays as it is, and
    /// the next launch mends it.
    void leaveAsItIs(const StoreError &failure)
    {
        Notice notice(Notice::Kind::notMended, m_file);
        // A copy of the rows, the file's size at most, and its journal.
        describe(failure, notice, fileSize(m_file) + fileSize(m_file + QStringLiteral("-wal")));
        log(QStringLiteral("the damaged history could not be mended, it stays as it is: ") + notice.why);
        m_out.notice = notice;
    }

    /// A history whose rows cannot be read: every dictation from here on would be lost on it. It
    /// is kept whole for whoever can still recover part of it, and a new history takes its place.
    void keepAside()
    {
        if (!mayRename(QStringLiteral("the damaged history")))
            return;
        // A kept name of a keep cut short stays until the keep is done; one given here is taken
        // back where the keep goes no further.
        const bool namedHere = DamagedDatabase::keptNameOf(m_file).isEmpty();
        const QString kept = DamagedDatabase::keptName(m_file, m_now);
        if (!DamagedDatabase::linkAside(m_file, kept)) {
            const StoreError failure =
                systemFailure(QStringLiteral("cannot keep the damaged history aside as ") + kept);
            log(failure.description());
            leaveAsItIs(failure);
            return;
        }
        log(QStringLiteral("damaged database kept as ") + kept + QStringLiteral(", starting a new one"));
        Notice notice(Notice::Kind::keptDamaged, kept);
        // Before a new history takes the name: beside it, they would all look orphaned.
        const RecordingsHold::Place recordings = RecordingsHold::keepWith(m_recordings, m_file, kept);
        notice.recordings = recordings.folder;
        notice.recordingsMoved = recordings.moved;
        notice.recordingsHeld = recordings.held;
        if (recordings.moved) {
            log(QStringLiteral("recordings kept as ") + recordings.folder);
        } else if (recordings.held) {
            log(QStringLiteral("could not move the recordings aside, they stay in ") + recordings.folder);
        } else if (!recordings.folder.isEmpty()) {
            // Nothing would keep them from the new history's clearing: it waits for a launch that can.
            const QString error = systemError();
            log(QStringLiteral("could not move the recordings aside nor hold them, %1; no new history is started")
                    .arg(error));
            notice.newHistoryStarted = false;
            notice.whyNoNewHistory = QStringLiteral("its recordings could not be held as the kept file's: ") + error;
            if (namedHere) {
                DamagedDatabase::unlinkAside(m_file, kept);
                notice = Notice(Notice::Kind::notMended, m_file);
                notice.why = QStringLiteral("its recordings could not be held: ") + error;
            }
            m_out.notice = notice;
            return;
        }
        // Remembered before the new history takes the name: a death then leaves it to be told.
        remember(notice);
        const QString fresh = m_file + QStringLiteral(".new");
        DamagedDatabase::removeWithSides(fresh);
        const auto started = failureOf([&] {
            if (!DurableFile::createEmpty(fresh, false) || !DamagedDatabase::replace(m_file, fresh))
                throw systemFailure(QStringLiteral("cannot start a new history"));
            step(QStringLiteral("open"));
            m_out.store = openStore(m_file);
        });
        if (started) {
            DamagedDatabase::removeWithSides(fresh);
            log(QStringLiteral("open failed, ") + started->description());
            notice.newHistoryStarted = false;
            Notice why(Notice::Kind::notOpened, m_file);
            describe(*started, why, kRoomToOpen);
            notice.whyNoNewHistory = why.why;
            // Where the damaged file still has the name, the next launch keeps it aside again and
            // says so then; where a new history took it, what was said stays to be said.
            if (DamagedDatabase::keptNameOf(m_file) == kept)
                forget(kept);
        }
        DamagedDatabase::clearDamageFound(m_file);
        m_out.notice = notice;
    }

    /// Keeps `notice` on disk, beside any other still to be told, until the user has been told
    /// (told()): a launch that ends before its message shows leaves it to the next.
    void remember(const Notice &notice) const
    {
        std::vector<Notice> notices = remembered(m_file);
        std::erase_if(notices, [&notice](const Notice &n) { return sameNotice(n, notice); });
        notices.push_back(notice);
        if (!rememberOnly(m_file, notices))
            log(QStringLiteral("could not remember to tell about ") + notice.file + QStringLiteral(", ")
                + systemError());
    }

    /// Forgets what was remembered about `kept`, which went no further.
    void forget(const QString &kept) const
    {
        std::vector<Notice> notices = remembered(m_file);
        if (std::erase_if(notices, [&kept](const Notice &n) { return n.file == kept; }) > 0)
            rememberOnly(m_file, notices);
    }

    /// The notices earlier launches remembered, while what they say is still true: the kept file
    /// there, the same file, and its recordings beside the history. The rest are forgotten.
    void recall()
    {
        QFile::remove(m_file + kToTell + QStringLiteral(".writing")); // never whole
        std::vector<Notice> notices = remembered(m_file);
        const QStringList kept = DamagedDatabase::keptFiles(m_file);
        // The recordings where they were, or gone aside with the kept file.
        const QString recordings = QDir::cleanPath(m_recordings);
        const auto untrue = [&](const Notice &notice) {
            const bool fileAsItWas =
                notice.kind == Notice::Kind::historyNotFound
                    ? QDir::cleanPath(notice.file) == QDir::cleanPath(m_file)
                    : kept.contains(notice.file) && DamagedDatabase::fileIdentity(notice.file) == notice.identity;
            return !fileAsItWas
                   || !(notice.recordings.isEmpty() || QDir::cleanPath(notice.recordings) == recordings
                        || QDir::cleanPath(notice.recordings).startsWith(recordings + kKeptMark));
        };
        bool changed = std::erase_if(notices, untrue) > 0;
        // Recordings said to stay in the recordings folder stay there only while a hold there
        // holds some: a restore that could not carry them kept the folder they were in aside.
        std::optional<bool> heldThere;
        for (Notice &notice : notices) {
            if (!notice.recordingsHeld || QDir::cleanPath(notice.recordings) != recordings)
                continue;
            if (!heldThere) {
                const RecordingsHold::Held held = RecordingsHold::held(m_recordings, m_file);
                heldThere = held.unknown || !held.names.isEmpty();
            }
            if (!*heldThere) {
                notice.recordings.clear();
                notice.recordingsHeld = false;
                changed = true;
            }
        }
        if (changed)
            rememberOnly(m_file, notices);
        // A new history is told of only once one is open; what a swap this launch could not finish
        // will say is told once it is finished.
        const auto notYet = [this](const Notice &notice) {
            return notice.file == m_unfinished
                   || (!m_out.store
                       && (notice.kind == Notice::Kind::historyMissing
                           || notice.kind == Notice::Kind::historyNotFound));
        };
        if (m_out.notice && notYet(*m_out.notice))
            m_out.notice.reset();
        for (const Notice &notice : notices) {
            if ((m_out.notice && sameNotice(*m_out.notice, notice)) || notYet(notice))
                continue;
            log(QStringLiteral("the user is still to be told about ") + notice.file);
            m_out.untold.push_back(notice);
        }
    }

    const QString m_file;
    const QString m_folder;
    const QString m_recordings;
    const QDateTime m_now;
    const QString m_mending; ///< the whole mended copy, named so only once the damaged file is kept
    const QString m_partial; ///< the mended copy being written
    const bool m_alone;      ///< no other copy can have the history: it may be renamed
    QString m_unfinished;    ///< the kept file of a swap this launch could not finish
    Outcome m_out;
};

std::mutex sharedMutex;
std::vector<Notice> sharedOutcomeNotices;
std::atomic<bool> stopWaitingForTheHistory = false;
std::atomic<bool> sharedAlone = false;

// Beside the database, the file whose lock says which copy of Quillet has the history.
const QString kLockName = QStringLiteral("quillet.lock");

enum class Hold {
    alone,   ///< the lock is this process's until it ends
    notHeld, ///< the lock cannot be taken here at all: the history is opened without it
    stopped, ///< a quit ended the wait for another copy: nothing is opened
};

/// Takes `fd`'s lock, waiting while another copy has it, asking again and again rather than
/// waiting in one call, so that a quit can end the wait. `waiting` is set once it waits.
Hold takeLock(int fd, bool &waiting)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return Hold::notHeld;
        if (!waiting) {
            waiting = true;
            log(QStringLiteral("another copy of Quillet has the history open, waiting for it to close"));
            progress(Progress::waitingForAnotherCopy);
        }
        if (stopWaitingForTheHistory) {
            log(QStringLiteral("stopped waiting for the other copy of Quillet; the history is not opened"));
            return Hold::stopped;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return Hold::alone;
}

/// Waits until no other copy of Quillet has the history in `folder` open, and keeps it this
/// process's until it ends: a lock on a file there, opened for writing (a network file system
/// locks only that), which the system lets go however the process ends. The folder itself is
/// locked too, as copies of an earlier build do. Where the file's lock cannot be taken, the open
/// goes on without it, and says why.
Hold holdTheHistory(const QString &folder)
{
    AppPaths::ensurePrivateFolder(folder);
    // Never closed: the locks last as long as the process. Not passed on to a relaunched copy,
    // which would otherwise wait for itself.
    const int file = ::open(QFile::encodeName(QDir(folder).filePath(kLockName)).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const QString noLock = file < 0 ? systemError() : QString();
    const int directory = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool waiting = false;
    Hold held = file < 0 ? Hold::notHeld : takeLock(file, waiting);
    const QString why = held == Hold::notHeld && file >= 0 ? systemError() : noLock;
    // An earlier build's lock, where the folder takes one: only ever waited for.
    if (held != Hold::stopped && directory >= 0 && takeLock(directory, waiting) == Hold::stopped)
        held = Hold::stopped;
    if (held == Hold::notHeld)
        log(QStringLiteral("cannot lock the history against another copy of Quillet, %1; it is opened, but "
                           "nothing renames it or clears recordings this run")
                .arg(why));
    else if (waiting && held == Hold::alone)
        log(QStringLiteral("the other copy of Quillet has closed the history"));
    return held;
}

} // namespace

Outcome open(const QString &databaseFile, const QString &recordingsFolder, const QDateTime &now, bool alone)
{
    return Opening(databaseFile, recordingsFolder, now, alone).run();
}

std::vector<Notice> Outcome::toTell() const
{
    std::vector<Notice> all;
    if (notice)
        all.push_back(*notice);
    all.insert(all.end(), untold.cbegin(), untold.cend());
    return all;
}

void told(const QString &databaseFile, const Notice &notice)
{
    std::vector<Notice> notices = remembered(databaseFile);
    if (std::erase_if(notices, [&notice](const Notice &n) { return sameNotice(n, notice); }) > 0)
        rememberOnly(databaseFile, notices);
}

SessionStore *openShared()
{
    // A quit before the open (while the launch waited for another copy's restore, say): the
    // folder may still be that copy's to change.
    if (stopWaitingForTheHistory) {
        log(QStringLiteral("the launch was asked to quit; the history is not opened"));
        return nullptr;
    }
    const Hold held = holdTheHistory(AppPaths::dataFolder());
    if (held == Hold::stopped)
        return nullptr;
    sharedAlone = held == Hold::alone;
    Outcome outcome =
        open(AppPaths::databaseFile(), AppPaths::recordingsFolder(), QDateTime::currentDateTimeUtc(), sharedAlone);
    std::lock_guard lock(sharedMutex);
    sharedOutcomeNotices = outcome.toTell();
    return outcome.store.release();
}

bool sharedHeldAlone()
{
    SessionStore::shared();
    return sharedAlone;
}

std::vector<Notice> sharedNotices()
{
    SessionStore::shared();
    std::lock_guard lock(sharedMutex);
    return sharedOutcomeNotices;
}

void sharedTold(const Notice &notice)
{
    told(AppPaths::databaseFile(), notice);
}

void stopWaiting()
{
    stopWaitingForTheHistory = true;
}

bool waitingStopped()
{
    return stopWaitingForTheHistory;
}

void setProgress(std::function<void(Progress)> hook)
{
    std::lock_guard lock(hooksMutex);
    progressHook = std::move(hook);
}

void setSwapStep(std::function<void(const QString &step)> hook)
{
    std::lock_guard lock(hooksMutex);
    swapStep = std::move(hook);
}

} // namespace HistoryOpen
