// What survives a crash and a backup: a process killed while it saves, and backups and restores of
// a database whose latest commits are still in its write-ahead log.

#include "App/Base/AppPaths.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Backup/ZipArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/DatabaseMigrator.h"
#include "Data/Store/SessionStore.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Checks what a store keeps when its process is killed mid-save, and what a backup and restore
// carry when recent commits are still in the write-ahead log. main doubles as the child of the
// crash test: with `--keep-saving` it runs keepSaving, which saves from several threads and prints
// each id once its save returns. The parent reads those ids, kills the child, reopens the file and
// checks that every printed id is stored and both integrity checks pass. The backup tests work on
// the shared store, whose contents each restore replaces. session() builds a dictation whose word
// count is its spaces plus one.
DictationSession session(const QString &id, const QString &text)
{
    return DictationSession{id,
                            QDateTime::currentDateTimeUtc(),
                            QStringLiteral("org.example.Mail"),
                            QStringLiteral("Mail"),
                            QStringLiteral("Inbox"),
                            text,
                            text,
                            false,
                            0,
                            4000,
                            qint64(text.count(QLatin1Char(' ')) + 1),
                            60,
                            QStringLiteral("en_US"),
                            true,
                            QStringLiteral("apple"),
                            std::nullopt,
                            false};
}

/// The child's side of the crash test: `threads` threads save dictations into `file` until it is
/// killed, each printing an id once its save has returned.
int keepSaving(const char *file, int threads)
{
    // All writer threads share this one store object on the file the parent named.
    SessionStore store(QString::fromLocal8Bit(file));
    // Twenty copies of the phrase make each row large, so each commit writes a fair amount of
    // data.
    const QString filler = QStringLiteral("and the quarterly figures are due on Friday ").repeated(20);
    // Serialises printing, so lines from different threads never interleave and the parent always
    // reads whole ids.
    std::mutex printing;
    const auto saveForever = [&] {
        for (;;) {
            const QString id = RecordId::make();
            // "mark" plus the id's first eight characters gives the parent a search term that
            // matches only this save.
            store.save(session(id, QStringLiteral("mark%1 ").arg(id.left(8)) + filler));
            // The id is printed only after save() returns, so every printed id stands for a save
            // that reported success.
            std::lock_guard lock(printing);
            std::printf("%s\n", qPrintable(id));
            // Flushing each line lets the parent see it before the kill. Output left in the buffer
            // would be lost when the process dies.
            std::fflush(stdout);
        }
    };
    // The calling thread is itself a writer, so `threads` = 4 starts three extra threads.
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back(saveForever);
    saveForever();
    for (std::thread &other : others)
        other.join();
    return 0;
}

QStringList column(SQLite::Database &db, const char *query)
{
    SQLite::Statement q(db, query);
    QStringList out;
    while (q.executeStep())
        out << QString::fromStdString(q.getColumn(0).getString());
    return out;
}

QStringList ids(const QList<DictationSession> &rows)
{
    QStringList out;
    for (const DictationSession &s : rows)
        out << s.id;
    return out;
}

} // namespace

class TestStoreDurability : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    static SessionStore &shared() { return *SessionStore::shared(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The directory is created under the test home, and TMPDIR is exported so that temporary
        // files made after this point, including those of child processes, go there.
        const QString temp = QDir(TestSupport::testHome()).filePath(QStringLiteral("tmp"));
        QDir().mkpath(temp);
        qputenv("TMPDIR", QFile::encodeName(temp));
    }

    // With several writers, saves that wait together share a commit: each returns only once that
    // commit is stored.
    void aKillDuringSavesLosesAtMostTheSavesUnderWay_data()
    {
        QTest::addColumn<int>("writers");
        QTest::newRow("one writer") << 1;
        QTest::newRow("four writers") << 4;
    }

    void aKillDuringSavesLosesAtMostTheSavesUnderWay()
    {
        QFETCH(int, writers);
        // Each data row gets its own file, so the one-writer and four-writer runs never count each
        // other's rows.
        const QString file = m_dir.filePath(QStringLiteral("killed-%1.sqlite").arg(writers));
        QStringList stored;
        // All six rounds reuse one file, so each round also checks that rows from earlier kills
        // survived.
        for (int round = 0; round < 6; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--keep-saving"), file, QString::number(writers)});
            QVERIFY(child.waitForStarted());
            // A different moment in each round, all of them in the middle of saving.
            const int wanted = 3 + int(QRandomGenerator::global()->bounded(40));
            QStringList printed;
            QByteArray pending;
            while (printed.size() < wanted) {
                QVERIFY2(child.waitForReadyRead(10000), "the child stopped saving");
                pending += child.readAllStandardOutput();
                // Splits off whole lines. A partial id stays in `pending` until its newline
                // arrives.
                while (pending.contains('\n')) {
                    const qsizetype end = pending.indexOf('\n');
                    printed << QString::fromLatin1(pending.left(end));
                    pending.remove(0, end + 1);
                }
            }
            child.kill();
            QVERIFY(child.waitForFinished());
            // CrashExit confirms the child was killed and did not exit on its own.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            printed << QString::fromLatin1(pending).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

            // Opened as the next launch would: whole, every save that returned is there, and at
            // most one more per writer (the ones the kill interrupted after their commit).
            SessionStore store(file);
            store.withConnection([&](SQLite::Database &db) {
                QCOMPARE(column(db, "PRAGMA integrity_check"), QStringList{"ok"});
                // The FTS5 integrity-check command compares the full-text index with its content.
                // A mismatch makes exec throw, which fails the test.
                db.exec("INSERT INTO sessions_search(sessions_search, rank) VALUES ('integrity-check', 1)");
                const QStringList rows = column(db, "SELECT id FROM sessions");
                for (const QString &id : std::as_const(printed))
                    QVERIFY2(rows.contains(id), qPrintable(id));
                // New rows are `rows - stored`. Every printed one must be among them, and at most
                // `writers` more are allowed. Example: with stored 10, printed 20 and writers 4,
                // up to 34 rows pass.
                QVERIFY(rows.size() - stored.size() - printed.size() <= writers);
                // Carried into the next round as the baseline.
                stored = rows;
            });
            const QString last = printed.last();
            // Searching in upper case for "MARK" plus the last id's prefix must find exactly that
            // save. This shows the index is current up to the last returned save and matches
            // regardless of case.
            QCOMPARE(ids(store.fetchSessions(QStringLiteral("MARK") + last.left(8), std::nullopt, false,
                                             HistorySort::newest, 10)),
                     QStringList{last});
        }
    }

    void backupAndRestoreCarryWhatIsStillInTheLog()
    {
        QVERIFY(SessionStore::shared());
        const QStringList kept{RecordId::make(), RecordId::make(), RecordId::make()};
        for (const QString &id : kept)
            shared().save(session(id, QStringLiteral("kept for the archive, ref ") + id.left(8)));
        // The commits sit in the log beside the database, not yet in the file itself.
        QVERIFY(QFileInfo(AppPaths::databaseFile() + QStringLiteral("-wal")).size() > 0);

        const QString archive = m_dir.filePath(QStringLiteral("backup.zip"));
        BackupManager::backup(archive);
        // This save and the deletion happen after the backup, so the restore must undo both.
        shared().save(session(RecordId::make(), QStringLiteral("after the backup")));
        shared().deleteSession(kept[0]);

        // The archive alone is a whole database, as on a machine that never ran Quillet.
        const QString unpacked = m_dir.filePath(QStringLiteral("fresh"));
        QVERIFY(QDir().mkpath(unpacked));
        QCOMPARE(ZipArchive::extract(archive, unpacked), ZipArchive::ExtractResult::ok);
        // The archive holds no log file, so the logged commits must have been folded into the
        // database file.
        QVERIFY(!QFile::exists(unpacked + QStringLiteral("/Quillet/quillet.sqlite-wal")));
        {
            SessionStore fresh(unpacked + QStringLiteral("/Quillet/quillet.sqlite"));
            // Only the three sessions saved before the backup are there.
            QCOMPARE(fresh.count(), 3);
            QCOMPARE(ids(fresh.fetchSessions(QStringLiteral("REF ") + kept[1].left(8), std::nullopt, false,
                                             HistorySort::newest, 10)),
                     QStringList{kept[1]});
        }

        // Restoring replaces the live database. The deleted kept[0] returns and the later save
        // disappears.
        BackupManager::restore(archive);
        QCOMPARE(shared().count(), 3);
        QCOMPARE(ids(shared().fetchSessions(QStringLiteral("ref ") + kept[0].left(8), std::nullopt, false,
                                            HistorySort::newest, 10)),
                 QStringList{kept[0]});
        QVERIFY(shared()
                    .fetchSessions(QStringLiteral("after the"), std::nullopt, false, HistorySort::newest, 10)
                    .isEmpty());
        shared().withConnection([](SQLite::Database &db) {
            // The restored database is still in write-ahead-log mode.
            QCOMPARE(column(db, "PRAGMA journal_mode"), QStringList{"wal"});
            QCOMPARE(column(db, "PRAGMA integrity_check"), QStringList{"ok"});
        });
    }

    void anOlderBackupGetsTheSearchIndexWhenRestored()
    {
        QVERIFY(SessionStore::shared());
        // A database as the build before the index left it, with one dictation.
        const QString folder = m_dir.filePath(QStringLiteral("older/Quillet"));
        QVERIFY(QDir().mkpath(folder));
        const QString id = RecordId::make();
        {
            SQLite::Database db(QString(folder + QStringLiteral("/quillet.sqlite")).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE quillet_migrations (name TEXT PRIMARY KEY NOT NULL)");
            // Applies and records every required migration and skips the optional ones. The test
            // expects the search index to be among those skipped.
            for (const DatabaseMigrator::Migration &m : DatabaseMigrator::migrations()) {
                if (m.optional)
                    continue;
                db.exec(m.sql);
                SQLite::Statement record(db, "INSERT INTO quillet_migrations VALUES (?)");
                record.bind(1, m.name);
                record.exec();
            }
            // The row is written with plain SQL, since no store is opened on this file.
            SQLite::Statement row(db, "INSERT INTO sessions (id, createdAt, rawText, cleanedText, cleanupApplied, "
                                      "changeRatio, durationMs, wordCount, wordsPerMinute, language, "
                                      "insertionSucceeded, engine) VALUES (?, '2025-03-01 09:00:00.000', "
                                      "'from the older build', 'from the older build', 0, 0, 1000, 4, 240, "
                                      "'en_US', 1, 'apple')");
            row.bind(1, id.toStdString());
            row.exec();
        }
        const QString archive = m_dir.filePath(QStringLiteral("older.zip"));
        // Builds an archive with a folder entry and the database at the path a restore reads. An
        // empty string means the write succeeded.
        QCOMPARE(ZipArchive::write(
                     archive, {{QStringLiteral("Quillet/"), {}},
                               {QStringLiteral("Quillet/quillet.sqlite"), folder + QStringLiteral("/quillet.sqlite")}}),
                 QString());

        BackupManager::restore(archive);
        // Finding the row by search shows that the restore built the index and filled it from
        // existing rows.
        QCOMPARE(
            ids(shared().fetchSessions(QStringLiteral("OLDER BUILD"), std::nullopt, false, HistorySort::newest, 10)),
            QStringList{id});
        shared().withConnection([](SQLite::Database &db) {
            QVERIFY(DatabaseMigrator::hasSearchIndex(db));
            db.exec("INSERT INTO sessions_search(sessions_search, rank) VALUES ('integrity-check', 1)");
        });
    }
};

int main(int argc, char **argv)
{
    // Child mode is chosen before any QCoreApplication exists. A non-numeric count gives atoi 0,
    // which max raises to one writer.
    if (argc == 4 && qstrcmp(argv[1], "--keep-saving") == 0)
        return keepSaving(argv[2], std::max(1, std::atoi(argv[3])));
    QCoreApplication app(argc, argv);
    TestStoreDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storedurability.moc"
