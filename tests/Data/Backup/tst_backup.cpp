#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Backup/ZipArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "support/TestSupport.h"

#include <SQLiteCpp/Database.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <atomic>

#include <sys/stat.h>
#include <zip.h>

namespace {

DictationSession session(const QString &text, int minutesAgo)
{
    const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    return DictationSession{RecordId::make(),
                            QDateTime::fromMSecsSinceEpoch(when.toMSecsSinceEpoch() / 1000 * 1000, Qt::UTC),
                            QStringLiteral("org.example.Editor"),
                            QStringLiteral("Editor"),
                            {},
                            text,
                            text,
                            false,
                            0,
                            2000,
                            text.split(QLatin1Char(' ')).size(),
                            60,
                            QStringLiteral("en_US"),
                            true,
                            QStringLiteral("apple"),
                            {},
                            false};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

/// Every file under `folder` with a digest of its content (symbolic links by their target).
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink())
            result.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile()) {
            QFile f(info.filePath());
            f.open(QIODevice::ReadOnly);
            result.insert(relative, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        } else {
            result.insert(relative, "dir");
        }
    }
    return result;
}

struct CraftedEntry
{
    QString name;
    QByteArray content;
    mode_t type = S_IFREG;
};

/// An archive made entry by entry, with whatever names and file types a test wants.
void craftArchive(const QString &path, const QList<CraftedEntry> &entries)
{
    QFile::remove(path);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const CraftedEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        void *copy = malloc(size_t(qMax<qsizetype>(1, entry.content.size())));
        memcpy(copy, entry.content.constData(), size_t(entry.content.size()));
        zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(entry.content.size()), 1);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(entry.type | 0644) << 16);
    }
    QCOMPARE(zip_close(archive), 0);
}

QStringList leftovers(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

Q_DECLARE_METATYPE(QList<CraftedEntry>)

class TestBackup : public QObject
{
    Q_OBJECT
private:
    QString m_temp;       // the platform's temporary folder for this test
    QTemporaryDir m_work; // backups and crafted archives
    QByteArray m_databaseBytes;

    static SessionStore &store() { return *SessionStore::shared(); }
    static QString data() { return AppPaths::dataFolder(); }

    static QList<DictationSession> allSessions()
    {
        return store().fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 1000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_temp = QDir(TestSupport::testHome()).filePath(QStringLiteral("tmp"));
        QDir().mkpath(m_temp);
        qputenv("TMPDIR", QFile::encodeName(m_temp));
        QVERIFY(SessionStore::shared());
        QVERIFY(m_work.isValid());
    }

    void backupThenRestoreRoundTrips()
    {
        const QList<DictationSession> sessions{session(QStringLiteral("first words of the day"), 30),
                                               session(QStringLiteral("a second dictation"), 20),
                                               session(QStringLiteral("and the third one"), 10)};
        for (const DictationSession &s : sessions)
            store().save(s);
        store().addTerm({RecordId::make(), QStringLiteral("Quillet"), std::nullopt, QDateTime::currentDateTimeUtc(),
                         QStringLiteral("manual"), 0, std::nullopt});
        store().addTerm({RecordId::make(), QStringLiteral("teh"), QStringLiteral("the"),
                         QDateTime::currentDateTimeUtc(), QStringLiteral("manual"), 0, std::nullopt});
        store().saveAppRule({RecordId::make(), QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), false,
                             QStringLiteral("es-ES"), QDateTime::currentDateTimeUtc(), QStringLiteral("email")});
        writeFile(QDir(data()).filePath(QStringLiteral("Recordings/") + sessions[0].id + QStringLiteral(".caf")),
                  QByteArray("caff-one", 8));
        writeFile(QDir(data()).filePath(QStringLiteral("Recordings/") + sessions[1].id + QStringLiteral(".caf")),
                  QByteArray(4096, 'r'));
        Log::shared().append(QStringLiteral("test: before the backup"));
        Log::shared().waitForIdle();
        const QList<DictationSession> before = allSessions();
        const QList<DictionaryTerm> termsBefore = store().fetchTerms();
        const QList<AppRule> rulesBefore = store().fetchAppRules();
        const QMap<QString, QByteArray> recordingsBefore =
            contentsOf(QDir(data()).filePath(QStringLiteral("Recordings")));

        const QString archive = m_work.filePath(QStringLiteral("Quillet Backup.zip"));
        writeFile(archive, "an older backup");
        BackupManager::backup(archive);
        QVERIFY(QFileInfo(archive).size() > 100); // replaced
        QVERIFY(leftovers(m_work.path(), QStringLiteral(".Quillet Backup.zip")).isEmpty());

        // The archive holds the data folder as "Quillet/".
        const QString unpacked = m_work.filePath(QStringLiteral("look"));
        QDir().mkpath(unpacked);
        QCOMPARE(ZipArchive::extract(archive, unpacked), ZipArchive::ExtractResult::ok);
        QVERIFY(QFile::exists(unpacked + QStringLiteral("/Quillet/quillet.sqlite")));
        QVERIFY(QFile::exists(unpacked + QStringLiteral("/Quillet/debug.log")));
        QCOMPARE(contentsOf(unpacked + QStringLiteral("/Quillet/Recordings")), recordingsBefore);
        QFile db(unpacked + QStringLiteral("/Quillet/quillet.sqlite"));
        QVERIFY(db.open(QIODevice::ReadOnly));
        m_databaseBytes = db.readAll();

        // Everything changes after the backup.
        store().deleteAllSessions();
        store().save(session(QStringLiteral("written after the backup"), 1));
        for (const DictionaryTerm &t : termsBefore)
            store().deleteTerm(t.id);
        QDir(QDir(data()).filePath(QStringLiteral("Recordings"))).removeRecursively();
        writeFile(QDir(data()).filePath(QStringLiteral("Recordings/") + RecordId::make() + QStringLiteral(".caf")),
                  "new");
        Log::shared().append(QStringLiteral("test: after the backup"));
        Log::shared().waitForIdle();
        // A journal left beside the current database must not meet the restored one.
        writeFile(QDir(data()).filePath(QStringLiteral("quillet.sqlite-journal")), QByteArray(512, '\x5a'));

        BackupManager::restore(archive);

        QCOMPARE(allSessions(), before);
        QCOMPARE(store().fetchTerms(), termsBefore);
        QCOMPARE(store().fetchAppRules(), rulesBefore);
        QCOMPARE(contentsOf(QDir(data()).filePath(QStringLiteral("Recordings"))), recordingsBefore);
        // The log keeps its own lines.
        QVERIFY(TestSupport::readText(AppPaths::logFile()).contains(QStringLiteral("test: after the backup")));
        QVERIFY(leftovers(m_temp, QStringLiteral("quillet-restore-")).isEmpty());
        QVERIFY(leftovers(data(), QStringLiteral(".quillet-restore-")).isEmpty());
        QVERIFY(!QFile::exists(QDir(data()).filePath(QStringLiteral("quillet.sqlite-journal"))));
    }

    void archiveWithFilesAtTheTopLevelRestores()
    {
        QVERIFY(!m_databaseBytes.isEmpty());
        const QString archive = m_work.filePath(QStringLiteral("flat.zip"));
        craftArchive(archive, {{QStringLiteral("quillet.sqlite"), m_databaseBytes}});
        store().save(session(QStringLiteral("one more"), 0));
        BackupManager::restore(archive);
        QCOMPARE(store().count(), 3);
        // An archive without recordings leaves none.
        QVERIFY(contentsOf(QDir(data()).filePath(QStringLiteral("Recordings"))).isEmpty());
    }

    void refusedArchivesChangeNothing_data()
    {
        QTest::addColumn<QList<CraftedEntry>>("entries");
        QTest::addColumn<bool>("notAZip");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("escapee"); // a path the archive aims at outside the folder
        const QString cannotOpen = QStringLiteral("The backup file could not be opened.");
        const QString notABackup = QStringLiteral("This file does not look like an Quillet backup.");
        const QByteArray db = m_databaseBytes;
        const QString outside = m_temp + QStringLiteral("/escaped.txt");
        QTest::newRow("parent entry") << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                                             {QStringLiteral("../escaped.txt"), "x"}}
                                      << false << cannotOpen << outside;
        QTest::newRow("parent inside a folder")
            << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                   {QStringLiteral("Quillet/Recordings/../../../escaped.txt"), "x"}}
            << false << cannotOpen << outside;
        QTest::newRow("absolute path")
            << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                   {m_temp.mid(1) + QStringLiteral("/../") + QStringLiteral("x"), "x"},
                                   {outside, "x"}}
            << false << cannotOpen << outside;
        QTest::newRow("symbolic link") << QList<CraftedEntry>{{QStringLiteral("Quillet/Recordings"), m_temp.toUtf8(),
                                                               S_IFLNK},
                                                              {QStringLiteral("Quillet/quillet.sqlite"), db}}
                                       << false << cannotOpen << QString();
        QTest::newRow("no database") << QList<CraftedEntry>{{QStringLiteral("Quillet/Recordings/a.caf"), "caf"},
                                                            {QStringLiteral("Quillet/debug.log"), "log"}}
                                     << false << notABackup << QString();
        QTest::newRow("database elsewhere")
            << QList<CraftedEntry>{{QStringLiteral("Other/quillet.sqlite"), db}} << false << notABackup << QString();
        QTest::newRow("not a database") << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"),
                                                                QByteArray(8192, 'z')}}
                                        << false << notABackup << QString();
        QTest::newRow("not a zip") << QList<CraftedEntry>{} << true << cannotOpen << QString();
    }

    void refusedArchivesChangeNothing()
    {
        QFETCH(QList<CraftedEntry>, entries);
        QFETCH(bool, notAZip);
        QFETCH(QString, message);
        QFETCH(QString, escapee);
        const QString archive = m_work.filePath(QStringLiteral("crafted.zip"));
        if (notAZip)
            writeFile(archive, "just some text, not an archive");
        else
            craftArchive(archive, entries);
        const qint64 count = store().count();
        Log::shared().waitForIdle();
        const QMap<QString, QByteArray> before = contentsOf(data());
        try {
            BackupManager::restore(archive);
            QFAIL("the archive was restored");
        } catch (const BackupError &e) {
            QCOMPARE(e.description(), message);
        }
        Log::shared().waitForIdle();
        QMap<QString, QByteArray> after = contentsOf(data());
        after.remove(QStringLiteral("debug.log")); // may gain a line saying why
        QMap<QString, QByteArray> expected = before;
        expected.remove(QStringLiteral("debug.log"));
        QCOMPARE(after, expected);
        QCOMPARE(store().count(), count);
        if (!escapee.isEmpty())
            QVERIFY(!QFile::exists(escapee));
        QVERIFY(leftovers(m_temp, QStringLiteral("quillet-restore-")).isEmpty());
    }

    void backupIsConsistentWhileDictationsAreStored()
    {
        std::atomic<bool> stop = false;
        std::atomic<int> written = 0;
        QFuture<void> writer = QtConcurrent::run([&] {
            while (!stop) {
                store().save(session(QStringLiteral("stored during the backup with several words"), 0));
                ++written;
            }
        });
        QTRY_VERIFY(written > 5);
        const QString archive = m_work.filePath(QStringLiteral("busy.zip"));
        for (int i = 0; i < 3; ++i)
            BackupManager::backup(archive);
        stop = true;
        writer.waitForFinished();

        const QString unpacked = m_work.filePath(QStringLiteral("busy"));
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QCOMPARE(ZipArchive::extract(archive, unpacked), ZipArchive::ExtractResult::ok);
        SessionStore copy(unpacked + QStringLiteral("/Quillet/quillet.sqlite"));
        QString check;
        copy.withConnection([&check](SQLite::Database &db) {
            check = QString::fromStdString(db.execAndGet("PRAGMA integrity_check").getString());
        });
        QCOMPARE(check, QStringLiteral("ok"));
        QVERIFY(copy.count() >= 3);
        QVERIFY(copy.count() <= store().count());
    }

    void failedBackupKeepsTheEarlierOne()
    {
        // A destination that is a folder cannot be replaced; nothing half-written is left behind.
        const QString folder = m_work.filePath(QStringLiteral("taken.zip"));
        QDir().mkpath(folder + QStringLiteral("/inside"));
        QVERIFY_THROWS_EXCEPTION(BackupError, BackupManager::backup(folder));
        QVERIFY(QFileInfo(folder + QStringLiteral("/inside")).isDir());
        QVERIFY(leftovers(m_work.path(), QStringLiteral(".taken.zip")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(BackupError,
                                 BackupManager::backup(m_work.filePath(QStringLiteral("missing/folder/b.zip"))));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
