// A damaged history is mended from what still reads, and what does not is kept: a file whose rows
// cannot be read is kept aside and a new one starts, so the next dictation is stored; rows lost
// from a table are told, with the damaged file and their recordings kept; a mend that cannot be
// made for want of room or for a lock leaves the file as it is. A newer Quillet's file and a
// locked one are left exactly where they are.

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/DamagedDatabase.h"
#include "Data/Store/HistoryOpen.h"
#include "Data/Store/RecordingsHold.h"
#include "Data/Store/SessionStore.h"
#include "support/DamagedIndexes.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Notice = HistoryOpen::Notice;
Q_DECLARE_METATYPE(DamagedIndexes::Damage)

namespace {

const QDateTime kNow(QDate(2026, 12, 13), QTime(20, 15, 0), Qt::UTC);

QByteArray fingerprint(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

DictationSession session(const QString &id, const QString &text)
{
    return DictationSession{
        id,   QDateTime::currentDateTimeUtc(), {}, {},   {}, text, text, false, 0, 1000, 1, 60, QStringLiteral("en_US"),
        true, QStringLiteral("apple"),         {}, false};
}

QString logText()
{
    Log::shared().waitForIdle();
    return TestSupport::readText(AppPaths::logFile());
}

/// A history of 300 dictations at `file`, closed as usual.
void writeHistory(const QString &file)
{
    SessionStore store(file);
    for (int i = 0; i < 300; ++i)
        store.save(session(QStringLiteral("A%1").arg(i), QString(400, QLatin1Char('x'))));
}

/// A history at `file` as a process that was killed leaves it, its last dictations only in the
/// write-ahead log beside it.
void writeKilledHistory(const QString &file)
{
    const QString live = file + QStringLiteral(".live");
    SessionStore store(live);
    for (int i = 0; i < 300; ++i)
        store.save(session(QStringLiteral("A%1").arg(i), QString(400, QLatin1Char('x'))));
    store.withConnection([](SQLite::Database &db) { db.exec("PRAGMA wal_checkpoint(TRUNCATE)"); });
    for (int i = 0; i < 5; ++i)
        store.save(session(QStringLiteral("B%1").arg(i), QString(400, QLatin1Char('y'))));
    QVERIFY(QFile::copy(live, file));
    QVERIFY(QFile::copy(live + QStringLiteral("-wal"), file + QStringLiteral("-wal")));
}

void cut(const QString &file, qint64 size)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.size() > size);
    QVERIFY(f.resize(size));
}

void writeDamaged(const QString &kind, const QString &file)
{
    if (kind == QLatin1String("garbage")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("These are my notes, not a database.\n").repeated(200));
    } else if (kind == QLatin1String("first page")) {
        writeHistory(file);
        cut(file, 4096);
    } else if (kind == QLatin1String("half")) {
        writeKilledHistory(file);
        cut(file, QFileInfo(file).size() / 2);
    }
}

QStringList keptFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("quillet.sqlite.damaged-*")}, QDir::Files, QDir::Name);
}

/// The launch's open of the history in `dir`, its recordings in the folder "Recordings" there.
HistoryOpen::Outcome openIn(const QTemporaryDir &dir, const QDateTime &now = kNow)
{
    return HistoryOpen::open(dir.filePath(QStringLiteral("quillet.sqlite")), dir.filePath(QStringLiteral("Recordings")),
                             now);
}

/// Files whose names say they are a mend's work.
QStringList mendingFiles(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("*.mending*"), QStringLiteral("*.new*")}, QDir::Files);
}

/// Sets this process's limit on the size of a file it writes, for the life of the object: a write
/// past it fails as a write error.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
        struct rlimit small = m_before;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit m_before = {};
    void (*m_handler)(int) = nullptr;
};

/// A history's folder with a file kept aside from it, and a recordings folder beside, in a
/// temporary folder of their own: what the holds' tests start from.
struct KeptHistory
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString file = data + QStringLiteral("/quillet.sqlite");
    const QString kept = file + QStringLiteral(".damaged-2026-12-13T201500Z");
    const QString folder = dir.filePath(QStringLiteral("Recordings"));
    const QString inFolder = folder + QStringLiteral("/.recordings-of.damaged-2026-12-13T201500Z");

    bool make() const { return QDir().mkpath(data) && QDir().mkpath(folder) && QFile(kept).open(QIODevice::WriteOnly); }
};

} // namespace

class TestDamagedDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aDamagedFileIsKeptAsideAndANewStoreTakesTheNextDictation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("garbage bytes") << "garbage";
        QTest::newRow("a lone first page") << "first page";
        // Opens, as the log beside it gives the pages the cut took; the search index and the end
        // of the table are gone, so every save failed.
        QTest::newRow("cut at half, with its log") << "half";
    }

    void aDamagedFileIsKeptAsideAndANewStoreTakesTheNextDictation()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        const QString wal = file + QStringLiteral("-wal");
        writeDamaged(kind, file);
        const QByteArray damaged = fingerprint(file);
        const QByteArray damagedLog = fingerprint(wal);

        // The store's own open refuses it and changes nothing.
        QVERIFY_THROWS_EXCEPTION(StoreError, SessionStore{file});
        QCOMPARE(fingerprint(file), damaged);

        HistoryOpen::Outcome opened = openIn(dir);
        std::unique_ptr<SessionStore> store = std::move(opened.store);
        QVERIFY(store);
        const QString kept = dir.filePath(QStringLiteral("quillet.sqlite.damaged-2026-12-13T201500Z"));
        QVERIFY(opened.notice);
        QCOMPARE(opened.notice->kind, Notice::Kind::keptDamaged);
        QCOMPARE(opened.notice->file, kept);
        QCOMPARE(fingerprint(kept), damaged);
        QCOMPARE(fingerprint(kept + QStringLiteral("-wal")), damagedLog); // "missing" when there was none
        QVERIFY(logText().contains(QStringLiteral("store: damaged database kept as ") + kept
                                   + QStringLiteral(", starting a new one")));
        QCOMPARE(mendingFiles(dir), QStringList());

        // A new history, the user's alone, takes the next dictation and finds it again.
        QCOMPARE(store->count(), 0);
        store->save(session(QStringLiteral("NEXT"), QStringLiteral("the next dictation")));
        QCOMPARE(store->fetchSessions(QStringLiteral("next dict"), std::nullopt, false, HistorySort::newest, 10).size(),
                 1);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        store.reset();
        // Opened again before the user was told (the launch ended first), the same is said again;
        // once told, it is simply the new history: nothing more is moved and nothing said.
        const Notice notice = *opened.notice;
        opened = openIn(dir, kNow.addSecs(60));
        QVERIFY(opened.store);
        QVERIFY(!opened.notice);
        QCOMPARE(opened.untold.size(), size_t(1));
        QCOMPARE(opened.untold[0].kind, Notice::Kind::keptDamaged);
        QCOMPARE(opened.untold[0].file, kept);
        QCOMPARE(opened.untold[0].recordings, notice.recordings);
        HistoryOpen::told(file, opened.untold[0]);
        opened = openIn(dir, kNow.addSecs(120));
        QVERIFY(opened.store);
        QVERIFY(opened.toTell().empty());
        QCOMPARE(opened.store->count(), 1);
        QCOMPARE(keptFiles(dir.path()).filter(QStringLiteral("T2016")), QStringList());
    }

    // An index holds nothing of its own: with every row still read and none missing, the history
    // is mended where it is, in place or through a new file of its rows, and nothing is said, for
    // nothing is lost.
    void aHistoryWhoseIndexesAloneAreDamagedIsMended_data()
    {
        QTest::addColumn<DamagedIndexes::Damage>("damage");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("search index records (error 267)") << DamagedIndexes::Damage::searchRecords << true;
        QTest::newRow("search index table of contents") << DamagedIndexes::Damage::searchStructure << false;
        QTest::newRow("date index page overwritten") << DamagedIndexes::Damage::brokenIndexPage << false;
    }

    void aHistoryWhoseIndexesAloneAreDamagedIsMended()
    {
        QFETCH(DamagedIndexes::Damage, damage);
        QFETCH(bool, inPlace);
        constexpr int rows = 300;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        DamagedIndexes::writeHistory(file, rows);
        DamagedIndexes::damage(file, damage);
        const QByteArray damaged = fingerprint(file);
        QVERIFY_THROWS_EXCEPTION(StoreError, SessionStore{file});

        HistoryOpen::Outcome opened = openIn(dir);
        std::unique_ptr<SessionStore> store = std::move(opened.store);
        QVERIFY(store);
        QVERIFY(!opened.notice);
        // Every dictation, found by the search index and in date order.
        QCOMPARE(store->count(), rows);
        QCOMPARE(store->fetchSessions(QStringLiteral("harbour"), std::nullopt, false, HistorySort::newest, 1000).size(),
                 rows);
        QCOMPARE(store->fetchSessions(QStringLiteral("dictation 7 about"), std::nullopt, false, HistorySort::newest, 10)
                     .size(),
                 1);
        const QList<DictationSession> newest =
            store->fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 1);
        QCOMPARE(newest.value(0).rawText, QStringLiteral("dictation %1 about the harbour").arg(rows - 1));
        store->save(session(QStringLiteral("NEXT"), QStringLiteral("the next dictation")));
        QCOMPARE(store->count(), rows + 1);
        QVERIFY(store->checkWhole());
        QVERIFY(logText().contains(inPlace ? QStringLiteral("store: damaged indexes made again from the rows")
                                           : QStringLiteral("store: the rows that read copied into a new file")));
        // Mended in place, nothing is kept; through a new file, the damaged one is kept as it was.
        if (inPlace) {
            QCOMPARE(keptFiles(dir.path()), QStringList());
        } else {
            QCOMPARE(keptFiles(dir.path()), QStringList{QStringLiteral("quillet.sqlite.damaged-2026-12-13T201500Z")});
            QCOMPARE(fingerprint(dir.filePath(keptFiles(dir.path()).constFirst())), damaged);
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, 0600u);
        }
        QCOMPARE(mendingFiles(dir), QStringList());
        store.reset();
        QCOMPARE(SessionStore(file).count(), rows + 1);
    }

    // A table that lost rows its indexes still list, or let in a second row under one key: the
    // rows that read go into a new history, the damaged file is kept as it was, a loss is told,
    // and the recordings that no dictation of the new history names are held, by name. Damage
    // where no open looks is found by the whole check and mended at the next open. A hold the
    // recordings folder cannot take waits beside the history and goes in at the next open; where
    // neither can take it, nothing is swapped.
    void damageInTheRowsIsMendedAndKept_data()
    {
        QTest::addColumn<DamagedIndexes::Damage>("damage");
        QTest::addColumn<bool>("foundByTheOpen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lost");
        QTest::addColumn<QString>("holdGoes");
        const auto newest = DamagedIndexes::Damage::newestRowLost;
        QTest::newRow("newest row lost") << newest << true << 299 << 1 << "in the folder";
        QTest::newRow("newest row lost, the folder cannot take the hold") << newest << true << 299 << 1 << "beside";
        QTest::newRow("newest row lost, nothing can take the hold") << newest << true << 299 << 1 << "nowhere";
        QTest::newRow("row lost in the middle")
            << DamagedIndexes::Damage::middleRowLost << false << 299 << 1 << "in the folder";
        // The second row is left out: the history holds each dictation once, as before.
        QTest::newRow("a second row under one id")
            << DamagedIndexes::Damage::duplicateRow << false << 300 << 0 << "in the folder";
    }

    void damageInTheRowsIsMendedAndKept()
    {
        QFETCH(DamagedIndexes::Damage, damage);
        QFETCH(bool, foundByTheOpen);
        QFETCH(int, rows);
        QFETCH(int, lost);
        QFETCH(QString, holdGoes);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        const QString recordings = dir.filePath(QStringLiteral("Recordings"));
        DamagedIndexes::writeHistory(file, 300);
        const QStringList ids = DamagedIndexes::ids(file);
        DamagedIndexes::writeRecordings(recordings, ids, 3600);
        DamagedIndexes::damage(file, damage);
        QSet<QString> lostRecordings;
        for (const QString &id : ids)
            lostRecordings.insert(id + QStringLiteral(".caf"));
        for (const QString &id : DamagedIndexes::ids(file))
            lostRecordings.remove(id + QStringLiteral(".caf"));
        QCOMPARE(lostRecordings.size(), lost);
        const QByteArray damaged = fingerprint(file);
        // Something in a hold's place: it cannot be written there.
        const QString tag = QStringLiteral(".recordings-of.damaged-2026-12-13T201500Z");
        const QString inFolder = recordings + QLatin1Char('/') + tag;
        const QString beside = file + tag;
        if (holdGoes != QLatin1String("in the folder"))
            QVERIFY(QDir().mkpath(inFolder));
        if (holdGoes == QLatin1String("nowhere"))
            QVERIFY(QDir().mkpath(beside));

        HistoryOpen::Outcome opened = openIn(dir);
        if (!foundByTheOpen) {
            QVERIFY(opened.store);
            QVERIFY(!opened.notice);
            QVERIFY(!opened.store->checkWhole());
            QVERIFY(logText().contains(QStringLiteral("; the history is mended at the next launch")));
            opened = {};
            QCOMPARE(fingerprint(file), damaged); // found, not yet changed
            opened = openIn(dir);
        }
        const QString kept = file + QStringLiteral(".damaged-2026-12-13T201500Z");
        if (holdGoes == QLatin1String("nowhere")) {
            // Nothing could keep the lost dictation's recording from the new history's clearing.
            QVERIFY(!opened.store);
            QVERIFY(opened.notice);
            QCOMPARE(opened.notice->kind, Notice::Kind::notMended);
            QVERIFY2(opened.notice->why.contains(QStringLiteral("cannot hold the recordings")),
                     qPrintable(opened.notice->why));
            QCOMPARE(fingerprint(file), damaged);
            QCOMPARE(keptFiles(dir.path()), QStringList());
            QCOMPARE(mendingFiles(dir), QStringList());
            QVERIFY(QDir().rmdir(beside));
            opened = openIn(dir);
        }
        QVERIFY(opened.store);
        QCOMPARE(opened.store->count(), rows);
        QVERIFY(opened.store->checkWhole());
        QCOMPARE(opened.store->fetchSessions(QStringLiteral("harbour"), std::nullopt, false, HistorySort::newest, 1000)
                     .size(),
                 rows);
        QCOMPARE(keptFiles(dir.path()), QStringList{QFileInfo(kept).fileName()});
        QCOMPARE(fingerprint(kept), damaged);
        QCOMPARE(mendingFiles(dir), QStringList());
        QCOMPARE(QDir(recordings).entryList({QStringLiteral("*.caf")}, QDir::Files).size(), ids.size());
        if (lost == 0) {
            QVERIFY(!opened.notice);
            QVERIFY(logText().contains(QStringLiteral("store: 1 rows left out of the copy")));
        } else {
            QVERIFY(opened.notice);
            QCOMPARE(opened.notice->kind, Notice::Kind::rowsLost);
            QCOMPARE(opened.notice->file, kept);
            QCOMPARE(opened.notice->dictationsLost, lost);
            QCOMPARE(opened.notice->recordings, recordings);
            QVERIFY(opened.notice->recordingsHeld);
            // The lost dictation's recording is held by name, whatever its time says.
            QCOMPARE(RecordingsHold::held(recordings, file).names, lostRecordings);
            QCOMPARE(QFileInfo(beside).isFile(), holdGoes != QLatin1String("in the folder"));
            HistoryOpen::told(file, *opened.notice);
        }

        // The next dictation is stored, and the next open finds the history in order, the hold in
        // the recordings folder once it takes it.
        opened.store->save(session(QStringLiteral("NEXT"), QStringLiteral("the next dictation")));
        if (QFileInfo(inFolder).isDir())
            QVERIFY(QDir().rmdir(inFolder));
        opened = openIn(dir, kNow.addSecs(60));
        QVERIFY(opened.store);
        QVERIFY(!opened.notice);
        QCOMPARE(opened.store->count(), rows + 1);
        QVERIFY(!QFile::exists(beside));
        QCOMPARE(RecordingsHold::held(recordings, file).names, lostRecordings);
    }

    // Pages that no table uses survive the indexes made again: the history is not whole after a
    // mend in place, so it goes through a copy of its rows, which is, and the next open has
    // nothing left to mend.
    void aMendThatLeavesTheFileNotWholeGoesThroughACopy()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        DamagedIndexes::writeHistory(file, 300);
        DamagedIndexes::damage(file, DamagedIndexes::Damage::pageNeverUsed);
        const QByteArray damaged = fingerprint(file);
        {
            HistoryOpen::Outcome opened = openIn(dir); // the open itself reads nothing there
            QVERIFY(opened.store);
            QVERIFY(!opened.store->checkWhole());
        }
        const QString log = logText();
        QVERIFY2(QRegularExpression(QStringLiteral("store: damage met, the whole check found 1 problem: Page \\d+ is "
                                                   "never used; the history is mended at the next launch"))
                     .match(log)
                     .hasMatch(),
                 qPrintable(log));

        HistoryOpen::Outcome opened = openIn(dir);
        QVERIFY(opened.store);
        QVERIFY(!opened.notice); // nothing was lost
        QVERIFY(opened.store->checkWhole());
        QCOMPARE(opened.store->count(), 300);
        QVERIFY(logText().contains(QStringLiteral("store: the rows that read copied into a new file")));
        QCOMPARE(fingerprint(file + QStringLiteral(".damaged-2026-12-13T201500Z")), damaged);
        opened = {};
        const qsizetype mends = logText().count(QStringLiteral("mending it"));
        opened = openIn(dir, kNow.addSecs(60));
        QVERIFY(opened.store);
        QVERIFY(opened.store->checkWhole());
        QCOMPARE(logText().count(QStringLiteral("mending it")), mends);
    }

    // A mend that fails for a reason other than damage leaves the file where it is, unchanged,
    // and says why; the next open, the reason gone, mends it.
    void aMendThatCannotBeMadeLeavesTheFileAsItIs_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("another program writing to it") << QStringLiteral("lock");
        QTest::newRow("no room to write") << QStringLiteral("size limit");
    }

    void aMendThatCannotBeMadeLeavesTheFileAsItIs()
    {
        QFETCH(QString, obstacle);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        DamagedIndexes::writeHistory(file, 300);
        HistoryOpen::Outcome opened;
        QByteArray before;
        if (obstacle == QLatin1String("lock")) {
            // Found damaged by a read; the open then goes straight to the mend, where the lock holds it.
            DamagedDatabase::noteDamageFound(file);
            before = fingerprint(file);
            SQLite::Database other(file.toStdString(), SQLite::OPEN_READWRITE);
            other.exec("BEGIN IMMEDIATE");
            opened = openIn(dir);
        } else {
            DamagedIndexes::damage(file, DamagedIndexes::Damage::searchRecords);
            before = fingerprint(file);
            const FileSizeLimit limit(34000); // room for the shared memory, not for a mend
            opened = openIn(dir);
        }
        QVERIFY(!opened.store);
        QVERIFY(opened.notice);
        QCOMPARE(opened.notice->kind, Notice::Kind::notMended);
        QCOMPARE(opened.notice->file, file);
        if (obstacle == QLatin1String("lock")) {
            QVERIFY(opened.notice->lockedByAnother);
            QCOMPARE(opened.notice->why, QStringLiteral("another program is using it"));
        } else {
            QVERIFY2(opened.notice->why.contains(QStringLiteral("I/O error")), qPrintable(opened.notice->why));
        }
        QCOMPARE(fingerprint(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 obstacle == QLatin1String("lock") ? QStringList({"quillet.sqlite", "quillet.sqlite.damage-found"})
                                                   : QStringList{"quillet.sqlite"});

        opened = openIn(dir);
        QVERIFY(opened.store);
        QVERIFY(!opened.notice);
        QCOMPARE(opened.store->count(), 300);
        QCOMPARE(keptFiles(dir.path()), QStringList());
        QVERIFY(!DamagedDatabase::damageFound(file));
    }

    // A launch that ended before its message showed, then another damage: both are told, each
    // until the user has been.
    void everyMessageAboutAKeptFileWaitsUntilTold()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        writeDamaged(QStringLiteral("garbage"), file);
        HistoryOpen::Outcome opened = openIn(dir);
        QVERIFY(opened.notice);
        const Notice keptAside = *opened.notice;
        opened = {}; // the launch ends here

        // The new history, with a row lost behind an index in its turn.
        DamagedDatabase::removeWithSides(file);
        DamagedIndexes::writeHistory(file, 300);
        DamagedIndexes::damage(file, DamagedIndexes::Damage::newestRowLost);
        opened = openIn(dir, kNow.addSecs(60));
        QVERIFY(opened.store);
        QVERIFY(opened.notice);
        QCOMPARE(opened.notice->kind, Notice::Kind::rowsLost);
        QCOMPARE(opened.untold.size(), size_t(1));
        QCOMPARE(opened.untold[0].kind, Notice::Kind::keptDamaged);
        QCOMPARE(opened.untold[0].file, keptAside.file);
        HistoryOpen::told(file, *opened.notice);

        opened = openIn(dir, kNow.addSecs(120));
        QVERIFY(!opened.notice);
        QCOMPARE(opened.untold.size(), size_t(1));
        QCOMPARE(opened.untold[0].file, keptAside.file);
        HistoryOpen::told(file, opened.untold[0]);
        QVERIFY(openIn(dir, kNow.addSecs(180)).toTell().empty());
        QCOMPARE(keptFiles(dir.path()).size(), 2);
    }

    void aSecondDamageKeepsBothFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        for (const QByteArray &bytes :
             {QByteArray("first damage ").repeated(500), QByteArray("second ").repeated(700)}) {
            QFile::remove(file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            const HistoryOpen::Outcome opened = openIn(dir);
            QVERIFY(opened.store);
            QVERIFY(opened.notice);
            QCOMPARE(fingerprint(opened.notice->file), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        }
        QCOMPARE(keptFiles(dir.path()), QStringList({"quillet.sqlite.damaged-2026-12-13T201500Z",
                                                     "quillet.sqlite.damaged-2026-12-13T201500Z-2"}));
    }

    // A new history that cannot be made after the damaged one went aside (a full disk; here a
    // limit on the size of every file this process writes) is not said to be there.
    void aNewHistoryThatCannotStartIsNoticedAsSuch()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        writeDamaged(QStringLiteral("garbage"), file);
        const QByteArray damaged = fingerprint(file);
        HistoryOpen::Outcome opened;
        {
            const FileSizeLimit limit(1000);
            opened = openIn(dir);
        }
        QVERIFY(!opened.store);
        QVERIFY(opened.notice);
        QCOMPARE(opened.notice->kind, Notice::Kind::keptDamaged);
        QVERIFY(!opened.notice->newHistoryStarted);
        // A file past the limit fails as a write error; a full disk reads "the disk is full".
        QVERIFY2(opened.notice->whyNoNewHistory.contains(QStringLiteral("I/O error")),
                 qPrintable(opened.notice->whyNoNewHistory));
        QCOMPARE(fingerprint(opened.notice->file), damaged);
    }

    // A new history that took the damaged file's place but cannot open (something in its journal's
    // place): what was kept aside stays to be told, at the launch that opens it.
    void aNewHistoryThatCannotOpenStillTellsOfTheKeptFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        writeDamaged(QStringLiteral("garbage"), file);
        const QString journal = file + QStringLiteral("-journal");
        HistoryOpen::setSwapStep([&journal](const QString &step) {
            if (step == QLatin1String("open"))
                QDir().mkpath(journal);
        });
        const auto hook = qScopeGuard([] { HistoryOpen::setSwapStep({}); });
        HistoryOpen::Outcome opened = openIn(dir);
        QVERIFY(!opened.store);
        QVERIFY(opened.notice);
        QCOMPARE(opened.notice->kind, Notice::Kind::keptDamaged);
        QVERIFY(!opened.notice->newHistoryStarted);
        const QString kept = opened.notice->file;

        HistoryOpen::setSwapStep({});
        QVERIFY(QDir().rmdir(journal));
        opened = openIn(dir, kNow.addSecs(60));
        QVERIFY(opened.store);
        QVERIFY(!opened.notice);
        QCOMPARE(opened.untold.size(), size_t(1));
        QCOMPARE(opened.untold[0].kind, Notice::Kind::keptDamaged);
        QCOMPARE(opened.untold[0].file, kept);
    }

    // The recordings of a kept history go aside with it; a folder that cannot move (a mount point,
    // or here a name already taken) stays, its recordings held by name as the kept history's for
    // as long as the kept file is there: not those a new history makes after it. A hold an earlier
    // build left, which named nothing, holds every recording there once the next open settles it.
    void theRecordingsGoWithTheKeptHistoryOrAreHeldAsItsOwn()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        const QString kept = file + QStringLiteral(".damaged-2026-12-13T201500Z");
        const QString folder = dir.filePath(QStringLiteral("Recordings"));
        const QString target = folder + QStringLiteral(".damaged-2026-12-13T201500Z");
        const auto recording = [&folder] {
            const QString name = RecordId::make() + QStringLiteral(".caf");
            QFile f(folder + QLatin1Char('/') + name);
            return f.open(QIODevice::WriteOnly) ? name : QString();
        };
        QVERIFY(QFile(kept).open(QIODevice::WriteOnly));

        // No recordings: nothing to keep.
        QCOMPARE(RecordingsHold::keepWith(folder, file, kept).folder, QString());

        QVERIFY(QDir().mkpath(folder));
        const QString a = recording();
        RecordingsHold::Place place = RecordingsHold::keepWith(folder, file, kept);
        QCOMPARE(place.folder, target);
        QVERIFY(place.moved);
        QVERIFY(QFile::exists(target + QLatin1Char('/') + a));
        QVERIFY(!QFile::exists(folder));

        // Its place taken, the folder stays, held as the kept history's.
        QVERIFY(QDir().mkpath(folder));
        const QString b = recording();
        QCOMPARE(RecordingsHold::held(folder, file).names, QSet<QString>());
        place = RecordingsHold::keepWith(folder, file, kept);
        QCOMPARE(place.folder, folder);
        QVERIFY(!place.moved);
        QVERIFY(place.held);
        const QString later = recording();
        RecordingsHold::Held held = RecordingsHold::held(folder, file);
        QCOMPARE(held.names, QSet<QString>{b});
        QCOMPARE(held.whose, QStringList{QStringLiteral("the history kept as ") + kept});
        QVERIFY(!held.unknown);

        // The kept file removed by the user, the recordings are only what they look like again.
        QVERIFY(QFile::remove(kept));
        QCOMPARE(RecordingsHold::held(folder, file).names, QSet<QString>());
        QStringList left{b, later};
        left.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);

        // A folder that cannot be listed (a link to a disk not mounted): nothing moves, and every
        // recording in it is held, named once a launch can list it.
        QVERIFY(QDir(folder).removeRecursively());
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        QVERIFY(QFile::link(disk, folder));
        const QString onDisk = RecordId::make() + QStringLiteral(".caf");
        QVERIFY(QFile(disk + QLatin1Char('/') + onDisk).open(QIODevice::WriteOnly));
        QVERIFY(QFile::rename(disk, disk + QStringLiteral("-away")));
        QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
        place = RecordingsHold::keepWith(folder, file, kept);
        QVERIFY(!place.moved);
        QVERIFY(place.held);
        QVERIFY(QFileInfo(folder).isSymLink());
        QVERIFY(RecordingsHold::held(folder, file).unknown);
        // The user puts another folder in the link's place meanwhile: it names none of them.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        RecordingsHold::settle(folder, file);
        QVERIFY(RecordingsHold::held(folder, file).unknown);
        QVERIFY(QDir().rmdir(folder));
        QVERIFY(QFile::link(disk, folder));
        QVERIFY(QFile::rename(disk + QStringLiteral("-away"), disk));
        RecordingsHold::settle(folder, file);
        held = RecordingsHold::held(folder, file);
        QVERIFY(!held.unknown);
        QCOMPARE(held.names, QSet<QString>{onDisk});
        QVERIFY(QFile::remove(kept));
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(disk, folder));
        QCOMPARE(RecordingsHold::held(folder, file).names, QSet<QString>());

        // An earlier build's hold: not known until settled, then every recording there.
        QFile old(folder + QStringLiteral("/.recordings-of.an-earlier-history-2026-12-01T080000Z"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(RecordingsHold::held(folder, file).unknown);
        RecordingsHold::settle(folder, file);
        held = RecordingsHold::held(folder, file);
        QVERIFY(!held.unknown);
        QCOMPARE(held.names, QSet<QString>({onDisk}));
        QCOMPARE(held.whose, QStringList{QStringLiteral("an earlier history")});
    }

    // A hold ends only when its kept file is surely gone: a look at it that fails (a disk error, a
    // home it may not search) or something else in its place leaves the recordings held.
    void aHoldEndsOnlyWhenItsKeptFileIsSurelyGone_data()
    {
        QTest::addColumn<QString>("keptFile");
        QTest::addColumn<int>("lookFails");
        QTest::addColumn<bool>("ends");
        QTest::newRow("there") << "there" << 0 << false;
        QTest::newRow("removed") << "removed" << 0 << true;
        QTest::newRow("a folder in its place") << "folder" << 0 << false;
        QTest::newRow("its look fails with EIO") << "there" << EIO << false;
        QTest::newRow("its look fails with EACCES") << "there" << EACCES << false;
        QTest::newRow("its folder cannot be searched") << "unsearchable" << 0 << false;
    }

    void aHoldEndsOnlyWhenItsKeptFileIsSurelyGone()
    {
        QFETCH(QString, keptFile);
        QFETCH(int, lookFails);
        QFETCH(bool, ends);
        if (keptFile == QLatin1String("unsearchable") && ::geteuid() == 0)
            QSKIP("permissions do not bite as root");
        const KeptHistory history;
        QVERIFY(history.make());
        const QString &data = history.data;
        const QString &file = history.file;
        const QString &kept = history.kept;
        const QString &folder = history.folder;
        const QString &hold = history.inFolder;
        const QString recording = RecordId::make() + QStringLiteral(".caf");
        QVERIFY(QFile(folder + QLatin1Char('/') + recording).open(QIODevice::WriteOnly));
        QCOMPARE(RecordingsHold::holdFor(folder, file, kept, {recording}), RecordingsHold::Written::inFolder);

        if (keptFile == QLatin1String("removed") || keptFile == QLatin1String("folder"))
            QVERIFY(QFile::remove(kept));
        if (keptFile == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(kept));
        const auto restore = qScopeGuard([&data] {
            RecordingsHold::setLookFails({});
            QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (keptFile == QLatin1String("unsearchable"))
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner));
        RecordingsHold::setLookFails([&kept, lookFails](const QString &path) { return path == kept ? lookFails : 0; });
        const RecordingsHold::Held held = RecordingsHold::held(folder, file);
        QCOMPARE(held.names, ends ? QSet<QString>() : QSet<QString>{recording});
        QVERIFY(!held.unknown);
        QCOMPARE(QFileInfo(hold).isFile(), !ends);
    }

    // What cannot be read whole holds every recording there: a folder of holds that cannot be
    // listed (a sweep after it would take what a hold it missed names), a hold a disk cut short
    // though told to keep it. Nothing is rewritten from it as if it were whole, and the next hold
    // of the same history holds all the folder has. A hold an earlier build wrote, which counted
    // nothing, holds what it names.
    void whatDoesNotReadWholeHoldsEveryRecording_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("whole");
        for (const bool waiting : {false, true}) {
            const char *where = waiting ? "waiting beside the history" : "in the folder";
            QTest::addRow("as written, %s", where) << "none" << waiting << true;
            QTest::addRow("written uncounted by an earlier build, %s", where) << "uncounted" << waiting << true;
            QTest::addRow("the recordings folder cannot be listed, %s", where)
                << "recordings folder" << waiting << false;
            QTest::addRow("the history's folder cannot be listed, %s", where) << "history folder" << waiting << false;
            QTest::addRow("cut short in a name, %s", where) << "cut in a name" << waiting << false;
            QTest::addRow("its end line lost, %s", where) << "end lost" << waiting << false;
            QTest::addRow("a name lost, %s", where) << "name lost" << waiting << false;
            QTest::addRow("zeros in place of its end, %s", where) << "zeros" << waiting << false;
        }
        QTest::newRow("the recordings folder cannot be read") << "unreadable" << false << false;
    }

    void whatDoesNotReadWholeHoldsEveryRecording()
    {
        QFETCH(QString, damage);
        QFETCH(bool, waiting);
        QFETCH(bool, whole);
        if (damage == QLatin1String("unreadable") && ::geteuid() == 0)
            QSKIP("permissions do not bite as root");
        const KeptHistory history;
        QVERIFY(history.make());
        const QString &data = history.data;
        const QString &file = history.file;
        const QString &kept = history.kept;
        const QString &folder = history.folder;
        const QString &inFolder = history.inFolder;
        const QString beside = file + QStringLiteral(".recordings-of.damaged-2026-12-13T201500Z");
        const QString hold = waiting ? beside : inFolder;
        const auto recording = [&folder] {
            const QString name = RecordId::make() + QStringLiteral(".caf");
            return QFile(folder + QLatin1Char('/') + name).open(QIODevice::WriteOnly) ? name : QString();
        };
        const auto content = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
        };
        QStringList names{recording(), recording(), recording()};
        names.sort();
        const QSet<QString> all(names.cbegin(), names.cend());

        // Something in its place in the folder: the hold waits beside the history.
        if (waiting)
            QVERIFY(QDir().mkpath(inFolder));
        QCOMPARE(RecordingsHold::holdFor(folder, file, kept, names),
                 waiting ? RecordingsHold::Written::besideHistory : RecordingsHold::Written::inFolder);
        if (waiting)
            QVERIFY(QDir().rmdir(inFolder));

        QByteArray written = content(hold);
        const qsizetype lastLine = written.lastIndexOf('\n', written.size() - 2) + 1;
        if (damage == QLatin1String("uncounted"))
            written = "quillet recordings hold\n" + names.join(QLatin1Char('\n')).toUtf8() + '\n';
        else if (damage == QLatin1String("cut in a name"))
            written.truncate(written.indexOf(names[2].toUtf8()) + 5);
        else if (damage == QLatin1String("end lost"))
            written.truncate(lastLine);
        else if (damage == QLatin1String("name lost"))
            written.replace(QByteArray(names[1].toUtf8() + '\n'), QByteArray());
        else if (damage == QLatin1String("zeros"))
            written = written.left(lastLine) + QByteArray(written.size() - lastLine, '\0');
        QFile rewrite(hold);
        QVERIFY(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(rewrite.write(written), written.size());
        rewrite.close();

        const QString unlisted = damage == QLatin1String("recordings folder") ? folder
                                 : damage == QLatin1String("history folder")  ? data
                                                                              : QString();
        const auto restore = qScopeGuard([&folder] {
            RecordingsHold::setLookFails({});
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        RecordingsHold::setLookFails([&unlisted](const QString &path) {
            return !unlisted.isEmpty() && QDir::cleanPath(path) == QDir::cleanPath(unlisted) ? EIO : 0;
        });
        if (damage == QLatin1String("unreadable"))
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));

        RecordingsHold::Held held = RecordingsHold::held(folder, file);
        QCOMPARE(held.unknown, !whole);
        if (whole)
            QCOMPARE(held.names, all);
        RecordingsHold::settle(folder, file);
        held = RecordingsHold::held(folder, file);
        QCOMPARE(held.unknown, !whole);
        RecordingsHold::setLookFails({});
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (whole) {
            // Whole, a waiting hold goes into the folder.
            QCOMPARE(held.names, all);
            QVERIFY(QFileInfo(inFolder).isFile());
            QVERIFY(!QFile::exists(beside));
            return;
        }
        QCOMPARE(content(hold), written);
        QCOMPARE(QFile::exists(inFolder), !waiting);

        // Once the folders list again, the next hold of the history holds all the folder has: what
        // a hold cut short named is not known.
        const QString later = recording();
        QCOMPARE(RecordingsHold::holdFor(folder, file, kept, {later}), RecordingsHold::Written::inFolder);
        RecordingsHold::settle(folder, file);
        held = RecordingsHold::held(folder, file);
        QVERIFY(!held.unknown);
        QCOMPARE(held.names, all + QSet<QString>{later});
        QVERIFY(!QFile::exists(beside));
    }

    void aNewerVersionsFileIsLeftAsItIsAndNoticed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        writeHistory(file);
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("INSERT INTO quillet_migrations (name) VALUES ('v9-later')");
        }
        const QByteArray before = fingerprint(file);

        HistoryOpen::Outcome opened = openIn(dir);
        QVERIFY(!opened.store);
        QVERIFY(opened.notice);
        QCOMPARE(opened.notice->kind, Notice::Kind::newerVersion);
        QCOMPARE(opened.notice->file, file);
        QCOMPARE(fingerprint(file), before);
        QCOMPARE(keptFiles(dir.path()), QStringList());
        // Nor is it mended when damage was found in it (by this build, before the newer one ran).
        DamagedDatabase::noteDamageFound(file);
        opened = openIn(dir);
        QVERIFY(!opened.store);
        QCOMPARE(opened.notice->kind, Notice::Kind::newerVersion);
        QCOMPARE(fingerprint(file), before);

        // The same file gives the same identity at every launch; another file at the path does not.
        const QString identity = opened.notice->identity;
        opened = openIn(dir);
        QVERIFY(!opened.store);
        QCOMPARE(opened.notice->identity, identity);
        QVERIFY(QFile::rename(file, file + QStringLiteral(".old")));
        QVERIFY(QFile::copy(file + QStringLiteral(".old"), file));
        opened = openIn(dir);
        QVERIFY(!opened.store);
        QVERIFY(opened.notice->identity != identity);
    }

    // Another program holding the file is no damage: the file stays, and the store opens once the
    // lock is gone.
    void aLockedFileIsNotDamage()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        writeHistory(file);
        SQLite::Database other(file.toStdString(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");

        HistoryOpen::Outcome opened = openIn(dir);
        QVERIFY(opened.store);
        QVERIFY(!opened.notice);
        QCOMPARE(keptFiles(dir.path()), QStringList());
        other.exec("COMMIT");
        opened.store->save(session(QStringLiteral("AFTER"), QStringLiteral("after the lock")));
        QCOMPARE(opened.store->count(), 301);
    }
};

QTEST_GUILESS_MAIN(TestDamagedDatabase)
#include "tst_damageddatabase.moc"
