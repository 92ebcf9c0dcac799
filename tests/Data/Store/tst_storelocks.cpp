// The store beside another program that holds the database file locked for a moment: a save
// waits the lock out, and an open kept out by it opens once the lock is gone.

#include "App/Base/AppPaths.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/DatabaseMigrator.h"
#include "Data/Store/SessionStore.h"
#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <future>
#include <thread>

namespace {

DictationSession session(const QString &text)
{
    return DictationSession{RecordId::make(),
                            QDateTime::currentDateTimeUtc(),
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            text,
                            text,
                            false,
                            0,
                            1000,
                            1,
                            60,
                            QStringLiteral("en_US"),
                            true,
                            QStringLiteral("apple"),
                            std::nullopt,
                            false};
}

/// Another connection to `file` that takes a lock with `begin` and holds it for `ms`, as the
/// sqlite3 shell or a backup tool would. Returns once the lock is held.
std::thread holdLock(const QString &file, const char *begin, int ms)
{
    std::promise<void> held;
    std::future<void> taken = held.get_future();
    std::thread holder([file, begin, ms, held = std::move(held)]() mutable {
        SQLite::Database other(file.toStdString(), SQLite::OPEN_READWRITE);
        other.exec(begin);
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        other.exec("COMMIT");
    });
    taken.wait();
    return holder;
}

} // namespace

class TestStoreLocks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void aSaveWaitsOutALockOfAMoment_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::newRow("immediate") << "BEGIN IMMEDIATE";
        QTest::newRow("exclusive") << "BEGIN EXCLUSIVE";
    }

    void aSaveWaitsOutALockOfAMoment()
    {
        QFETCH(QString, begin);
        SessionStore store(m_dir.filePath(begin + QStringLiteral(".sqlite")));
        store.save(session(QStringLiteral("before the lock")));

        const QByteArray statement = begin.toLatin1();
        std::thread holder = holdLock(store.databaseFile(), statement.constData(), 1000);
        QElapsedTimer waited;
        waited.start();
        // The page reads go on beside the lock; the save waits for it and is stored.
        QCOMPARE(store.count(), 1);
        store.save(session(QStringLiteral("during the lock")));
        QVERIFY(waited.elapsed() >= 800);
        holder.join();
        QCOMPARE(
            store.fetchSessions(QStringLiteral("during the lock"), std::nullopt, false, HistorySort::newest, 5).size(),
            1);
    }

    void theStoreOpensOnceALockAtLaunchIsGone()
    {
        // A database with migrations due, locked whole by another program at launch for longer
        // than the store waits.
        const QString file = AppPaths::databaseFile();
        QVERIFY(AppPaths::ensureDataFolder());
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE quillet_migrations (name TEXT PRIMARY KEY NOT NULL)");
            db.exec(DatabaseMigrator::migrations()[0].sql);
            db.exec("INSERT INTO quillet_migrations VALUES ('v1')");
        }
        LogCapture log;
        std::thread holder = holdLock(file, "BEGIN EXCLUSIVE", SessionStore::busyTimeoutMs + 1500);

        SessionStore *store = SessionStore::shared();
        QVERIFY(store); // there, though not open yet
        QCOMPARE(store->count(), 0);
        QVERIFY(store->fetchTerms().isEmpty());
        QVERIFY(log.lines().constFirst().startsWith(
            QLatin1String("store: open failed, SQLite error 5: database is locked; trying again at the next use")));

        // A save while the lock is still held waits for it, then opens the store and is stored.
        store->save(session(QStringLiteral("said while locked")));
        holder.join();
        QCOMPARE(store->count(), 1);
        QVERIFY(log.lines().contains(QStringLiteral("store: opened once the lock was gone")));
        QCOMPARE(store->fetchTerms().size(), 0);
        store->withConnection([](SQLite::Database &db) { QCOMPARE(DatabaseMigrator::appliedNames(db).size(), 8); });
    }
};

QTEST_GUILESS_MAIN(TestStoreLocks)
#include "tst_storelocks.moc"
