// A database file that is damaged is kept aside and a new one starts, so the next dictation is
// stored; a newer Quillet's file and a locked one are left exactly where they are.

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Store/DamagedDatabase.h"
#include "Data/Store/SessionStore.h"
#include "support/DamagedIndexes.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using Notice = SessionStore::OpenNotice;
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
    return QDir(folder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files, QDir::Name);
}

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

        std::optional<Notice> notice;
        std::unique_ptr<SessionStore> store = SessionStore::openForUse(file, notice, kNow);
        QVERIFY(store);
        const QString kept = dir.filePath(QStringLiteral("quillet.sqlite.damaged-2026-12-13T201500Z"));
        QVERIFY(notice);
        QCOMPARE(notice->kind, Notice::Kind::keptDamaged);
        QCOMPARE(notice->file, kept);
        QCOMPARE(fingerprint(kept), damaged);
        QCOMPARE(fingerprint(kept + QStringLiteral("-wal")), damagedLog); // "missing" when there was none
        QVERIFY(logText().contains(QStringLiteral("store: damaged database kept as ") + kept
                                   + QStringLiteral(", starting a new one")));

        // A new history, the user's alone, takes the next dictation and finds it again.
        QCOMPARE(store->count(), 0);
        store->save(session(QStringLiteral("NEXT"), QStringLiteral("the next dictation")));
        QCOMPARE(store->fetchSessions(QStringLiteral("next dict"), std::nullopt, false, HistorySort::newest, 10).size(),
                 1);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        store.reset();
        // Opened again, it is simply the new history: nothing more is moved and nothing said.
        store = SessionStore::openForUse(file, notice, kNow.addSecs(60));
        QVERIFY(store);
        QVERIFY(!notice);
        QCOMPARE(store->count(), 1);
        QCOMPARE(keptFiles(dir.path()).filter(QStringLiteral("T201600Z")), QStringList());
    }

    // An index holds nothing of its own: with every row still read, the history is mended where
    // it is, in place or through a new file of its rows, and nothing is said, for nothing is lost.
    void aHistoryWhoseIndexesAloneAreDamagedIsMended_data()
    {
        QTest::addColumn<DamagedIndexes::Damage>("damage");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("search index records (error 267)") << DamagedIndexes::Damage::searchRecords << 300 << true;
        QTest::newRow("date index entry without its row") << DamagedIndexes::Damage::entryWithoutRow << 299 << true;
        QTest::newRow("search index table of contents") << DamagedIndexes::Damage::searchStructure << 300 << false;
        QTest::newRow("date index page overwritten") << DamagedIndexes::Damage::brokenIndexPage << 300 << false;
    }

    void aHistoryWhoseIndexesAloneAreDamagedIsMended()
    {
        QFETCH(DamagedIndexes::Damage, damage);
        QFETCH(int, rows);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        DamagedIndexes::writeHistory(file, 300);
        DamagedIndexes::damage(file, damage);
        const QByteArray damaged = fingerprint(file);
        QVERIFY_THROWS_EXCEPTION(StoreError, SessionStore{file});

        std::optional<Notice> notice;
        std::unique_ptr<SessionStore> store = SessionStore::openForUse(file, notice, kNow);
        QVERIFY(store);
        QVERIFY(!notice);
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
        QVERIFY(logText().contains(inPlace ? QStringLiteral("store: damaged indexes made again from the rows")
                                           : QStringLiteral("store: damaged indexes left behind, the rows")));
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
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.mending*")}, QDir::Files), QStringList());
        store.reset();
        QCOMPARE(SessionStore(file).count(), rows + 1);
    }

    void aSecondDamageKeepsBothFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        std::optional<Notice> notice;
        for (const QByteArray &bytes :
             {QByteArray("first damage ").repeated(500), QByteArray("second ").repeated(700)}) {
            QFile::remove(file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            QVERIFY(SessionStore::openForUse(file, notice, kNow));
            QVERIFY(notice);
            QCOMPARE(fingerprint(notice->file), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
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
        std::optional<Notice> notice;
        std::unique_ptr<SessionStore> store;
        {
            struct rlimit before = {};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
            const auto handler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
            const auto restore = qScopeGuard([&] {
                ::setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, handler);
            });
            struct rlimit small = before;
            small.rlim_cur = 1000;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            store = SessionStore::openForUse(file, notice, kNow);
        }
        QVERIFY(!store);
        QVERIFY(notice);
        QCOMPARE(notice->kind, Notice::Kind::keptDamaged);
        QVERIFY(!notice->newHistoryStarted);
        // A file past the limit fails as a write error; a full disk reads "the disk is full".
        QVERIFY2(notice->whyNoNewHistory.contains(QStringLiteral("I/O error")), qPrintable(notice->whyNoNewHistory));
        QCOMPARE(fingerprint(notice->file), damaged);
    }

    // The recordings of a kept history go aside with it; a folder that cannot move (a mount point,
    // or here a name already taken) stays, marked as theirs for as long as the kept file is there.
    void theRecordingsGoWithTheKeptHistoryOrAreMarkedAsItsOwn()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quillet.sqlite"));
        const QString kept = file + QStringLiteral(".damaged-2026-12-13T201500Z");
        const QString folder = dir.filePath(QStringLiteral("Recordings"));
        const QString target = folder + QStringLiteral(".damaged-2026-12-13T201500Z");
        QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
        bool moved = true;

        // No recordings: nothing to keep.
        QCOMPARE(DamagedDatabase::keepRecordingsAside(folder, kept, moved), QString());
        QVERIFY(!moved);

        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile(folder + QStringLiteral("/A.caf")).open(QIODevice::WriteOnly));
        QCOMPARE(DamagedDatabase::keepRecordingsAside(folder, kept, moved), target);
        QVERIFY(moved);
        QVERIFY(QFile::exists(target + QStringLiteral("/A.caf")));
        QVERIFY(!QFile::exists(folder));

        // Its place taken, the folder stays, marked as the kept history's.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile(folder + QStringLiteral("/B.caf")).open(QIODevice::WriteOnly));
        QCOMPARE(DamagedDatabase::historyHoldingRecordings(folder, file), QString());
        QCOMPARE(DamagedDatabase::keepRecordingsAside(folder, kept, moved), folder);
        QVERIFY(!moved);
        QVERIFY(QFile::exists(folder + QStringLiteral("/B.caf")));
        QCOMPARE(DamagedDatabase::historyHoldingRecordings(folder, file), kept);

        // The kept file removed by the user, the recordings are only what they look like again.
        QVERIFY(QFile::remove(kept));
        QCOMPARE(DamagedDatabase::historyHoldingRecordings(folder, file), QString());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("B.caf")});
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

        std::optional<Notice> notice;
        QVERIFY(!SessionStore::openForUse(file, notice, kNow));
        QVERIFY(notice);
        QCOMPARE(notice->kind, Notice::Kind::newerVersion);
        QCOMPARE(notice->file, file);
        QCOMPARE(fingerprint(file), before);
        QCOMPARE(keptFiles(dir.path()), QStringList());

        // The same file gives the same identity at every launch; another file at the path does not.
        const QString identity = notice->identity;
        QVERIFY(!SessionStore::openForUse(file, notice, kNow));
        QCOMPARE(notice->identity, identity);
        QVERIFY(QFile::rename(file, file + QStringLiteral(".old")));
        QVERIFY(QFile::copy(file + QStringLiteral(".old"), file));
        QVERIFY(!SessionStore::openForUse(file, notice, kNow));
        QVERIFY(notice->identity != identity);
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

        std::optional<Notice> notice;
        std::unique_ptr<SessionStore> store = SessionStore::openForUse(file, notice, kNow);
        QVERIFY(store);
        QVERIFY(!notice);
        QCOMPARE(keptFiles(dir.path()), QStringList());
        other.exec("COMMIT");
        store->save(session(QStringLiteral("AFTER"), QStringLiteral("after the lock")));
        QCOMPARE(store->count(), 301);
    }
};

QTEST_GUILESS_MAIN(TestDamagedDatabase)
#include "tst_damageddatabase.moc"
