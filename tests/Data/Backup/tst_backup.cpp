/*
 * Tests backup and restore of the data folder through BackupManager, working on the one shared
 * SessionStore, with QTest running the slots in the order they are declared. The first slot stores
 * dictations, terms, app rules and recordings, backs up, restores, and keeps the archive's
 * database bytes in m_databaseBytes. Later slots build archives from those bytes, entry by entry
 * with libzip or byte by byte, to check which archives restore and which are refused. Folder
 * snapshots by content digest show that a refused restore changes nothing but the log. Other slots
 * run backups while the thread pool stores or deletes, and check file modes, free-space questions,
 * failed destinations, and recordings held for kept histories.
 */
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Backup/DataFolderLaunch.h"
#include "Data/Backup/ZipArchive.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/DatabaseMigrator.h"
#include "Data/Store/RecordingsHold.h"
#include "Data/Store/SessionStore.h"
#include "support/TestSupport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// A dictation with a fresh id, dated minutesAgo minutes back. The word count is the number of
// parts split at spaces, so "first words of the day" gives 5.
DictationSession session(const QString &text, int minutesAgo)
{
    const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    // createdAt is cut to whole seconds: integer division of the milliseconds by 1000, then
    // multiplying by 1000, turns a time ending in 05.734 into one ending in 05.000.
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
    // Missing parent folders are made first, so a path under Recordings works even after that
    // folder has been removed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed open is recorded by QVERIFY, which returns from this helper only; the calling slot
    // goes on running.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

/// Every file under `folder` with a digest of its content (symbolic links by their target).
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> result;
    // Hidden and System entries are listed too, so dot files count. Without FollowSymlinks, a
    // linked folder is recorded as a link and not walked into.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Keys are relative to folder, so snapshots of two different folders compare equal when
        // their trees match.
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        // A link is recorded by its target text and never read through, so a link swapped for a
        // real file changes the map.
        if (info.isSymLink())
            result.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile()) {
            QFile f(info.filePath());
            f.open(QIODevice::ReadOnly);
            // Content is compared by its SHA-256 digest. A file that cannot be opened reads as
            // empty and digests as such.
            result.insert(relative, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        } else {
            // Folders are recorded by name only, so an empty folder that appears or vanishes still
            // changes the map.
            result.insert(relative, "dir");
        }
    }
    return result;
}

// One entry for craftArchive. The name is used exactly as given, so it may hold "..", an absolute
// path or a repeat. type goes into the Unix mode bits, and for S_IFLNK the content is the link
// target.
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
    // ZIP_CREATE | ZIP_TRUNCATE starts an empty archive even if a file is already at path.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const CraftedEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        // At least one byte is allocated, so an empty entry still gets a buffer. The last argument
        // of zip_source_buffer hands the copy to libzip, which frees it.
        void *copy = malloc(size_t(qMax<qsizetype>(1, entry.content.size())));
        memcpy(copy, entry.content.constData(), size_t(entry.content.size()));
        zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(entry.content.size()), 1);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        // A negative index means libzip refused the entry, which fails the test here.
        QVERIFY(index >= 0);
        // The Unix mode goes in the upper 16 bits of the external attributes, with 0644
        // permissions; this is where extractors read the file type, so S_IFLNK makes the entry a
        // link.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(entry.type | 0644) << 16);
    }
    // libzip writes the archive only at zip_close; a nonzero result means the file was not
    // written.
    QCOMPARE(zip_close(archive), 0);
}

/// `database` changed by `sql`, and then `damage` bytes overwritten at its middle page.
QByteArray craftDatabase(const QByteArray &database, const QString &sql, int damage = 0)
{
    // The database is changed on a copy in a temporary folder that is removed when the function
    // returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("crafted.sqlite"));
    writeFile(path, database);
    if (!sql.isEmpty()) {
        // The connection closes at the end of this block, before the file is read back below.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        db.exec(sql.toStdString());
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray bytes = f.readAll();
    if (damage > 0) {
        // The offset of the middle page, counting 4096-byte pages. A 40960-byte file has 10 pages,
        // 10 / 2 = 5, so the offset is 20480, and damage bytes from offset 20488 on are
        // overwritten.
        const qsizetype page = 4096 * (bytes.size() / 4096 / 2);
        bytes.replace(page + 8, damage, QByteArray(damage, '\x7f'));
    }
    return bytes;
}

/// A database as a build that knew only the first `count` migrations left it, with one dictation.
QByteArray earlierDatabase(int count)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("earlier.sqlite"));
    {
        // The inner block closes the database, so every write is on disk before the file is read
        // at the end.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Bookkeeping table named as DatabaseMigrator names it; it holds one row per applied
        // migration.
        db.exec(std::string("CREATE TABLE ") + DatabaseMigrator::bookkeepingTable
                + " (name TEXT PRIMARY KEY NOT NULL)");
        // Applies the first count migrations in order and records each name, as the migrator
        // would, so the migrator later sees only the rest as missing.
        for (int i = 0; i < count; ++i) {
            db.exec(DatabaseMigrator::migrations()[size_t(i)].sql);
            SQLite::Statement record(db,
                                     std::string("INSERT INTO ") + DatabaseMigrator::bookkeepingTable + " VALUES (?)");
            record.bind(1, DatabaseMigrator::migrations()[size_t(i)].name);
            record.exec();
        }
        // One row using only columns the early migrations define. count must be high enough for
        // sessions to have all of them; the tests pass 3.
        db.exec("INSERT INTO sessions (id, createdAt, rawText, cleanedText, cleanupApplied, changeRatio, durationMs, "
                "wordCount, wordsPerMinute, language, insertionSucceeded, engine) VALUES ('"
                + RecordId::make().toStdString()
                + "', '2026-03-01 10:00:00.000', 'old words', 'Old words.', 1, 0.1, 1000, 2, 120, 'en_US', 1, "
                  "'apple')");
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

/// A zip archive whose one entry declares `declared` bytes once unpacked (it holds one).
QByteArray archiveDeclaring(const QString &name, quint64 declared)
{
    // Builds the zip bytes by hand, little-endian as the zip format requires: a local header
    // followed by the one stored byte, a central directory entry, then the end record.
    const QByteArray entryName = name.toUtf8();
    const QByteArray content("x");
    const quint32 crc = 0x8cdc1683; // of "x"
    QByteArray zip;
    QDataStream out(&zip, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Local header: packed and unpacked sizes are both 1, matching the one byte stored.
    out << quint32(0x04034b50) << quint16(45) << quint16(0) << quint16(0) << quint16(0) << quint16(0x21) << crc
        << quint32(1) << quint32(1) << quint16(entryName.size()) << quint16(0);
    out.writeRawData(entryName.constData(), int(entryName.size()));
    out.writeRawData(content.constData(), 1);
    const quint32 directory = quint32(zip.size());
    // Central directory entry: an uncompressed size of 0xffffffff sends a reader to the 64-bit
    // extra field after the name. That field is 12 bytes long, 4 of header and 8 of size.
    out << quint32(0x02014b50) << quint16(0x0300 | 45) << quint16(45) << quint16(0) << quint16(0) << quint16(0)
        << quint16(0x21) << crc << quint32(1) << quint32(0xffffffff) << quint16(entryName.size()) << quint16(12)
        << quint16(0) << quint16(0) << quint16(0) << quint32(0x81a40000) << quint32(0);
    out.writeRawData(entryName.constData(), int(entryName.size()));
    // Extra field id 1 is the zip64 field, and its 8 bytes carry declared. This is the only place
    // the large size appears.
    out << quint16(1) << quint16(8) << quint64(declared); // the size, in its 64-bit extra field
    // The end record needs the directory's size and offset to find the one entry.
    const quint32 directorySize = quint32(zip.size()) - directory;
    out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(1) << quint16(1) << directorySize << directory
        << quint16(0);
    return zip;
}

// Names in folder that start with prefix, hidden ones included, since the working names of backup
// and restore start with a dot. An empty list means nothing was left.
QStringList leftovers(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Lets QTest columns and QFETCH carry the list of crafted entries.
Q_DECLARE_METATYPE(QList<CraftedEntry>)

class TestBackup : public QObject
{
    Q_OBJECT
private:
    QString m_temp;       // the platform's temporary folder for this test
    QTemporaryDir m_work; // backups and crafted archives
    // The database as the first slot's backup holds it, with its three dictations. Later slots
    // build archives from it and check first that it is not empty, since they depend on slot
    // order.
    QByteArray m_databaseBytes;

    // Dereferences the shared store, which initTestCase checks has opened.
    static SessionStore &store() { return *SessionStore::shared(); }
    static QString data() { return AppPaths::dataFolder(); }

    static QList<DictationSession> allSessions()
    {
        // At most 1000 dictations, newest first; the tests store fewer than that at any one time.
        return store().fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 1000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_temp = QDir(TestSupport::testHome()).filePath(QStringLiteral("tmp"));
        QDir().mkpath(m_temp);
        // TMPDIR is set before the store opens, so temporary folders made through Qt's temporary
        // path land in m_temp, where leftovers are looked for.
        qputenv("TMPDIR", QFile::encodeName(m_temp));
        // The first call opens the store; a null result stops the whole test case here.
        QVERIFY(SessionStore::shared());
        QVERIFY(m_work.isValid());
    }

    void backupThenRestoreRoundTrips()
    {
        // Dictations made 30, 20 and 10 minutes back.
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
        // Only the first two dictations get recordings, of 8 and 4096 bytes; the third has none.
        writeFile(QDir(data()).filePath(QStringLiteral("Recordings/") + sessions[0].id + QStringLiteral(".caf")),
                  QByteArray("caff-one", 8));
        writeFile(QDir(data()).filePath(QStringLiteral("Recordings/") + sessions[1].id + QStringLiteral(".caf")),
                  QByteArray(4096, 'r'));
        Log::shared().append(QStringLiteral("test: before the backup"));
        // Waits until the line is in the log file, so the backup holds it.
        Log::shared().waitForIdle();
        const QList<DictationSession> before = allSessions();
        const QList<DictionaryTerm> termsBefore = store().fetchTerms();
        const QList<AppRule> rulesBefore = store().fetchAppRules();
        const QMap<QString, QByteArray> recordingsBefore =
            contentsOf(QDir(data()).filePath(QStringLiteral("Recordings")));

        const QString archive = m_work.filePath(QStringLiteral("Quillet Backup.zip"));
        // Older content at the destination: an archive over 100 bytes afterwards shows the file
        // was replaced.
        writeFile(archive, "an older backup");
        BackupManager::backup(archive);
        QVERIFY(QFileInfo(archive).size() > 100); // replaced
        // No working file beside the destination is left once the backup is done.
        QVERIFY(leftovers(m_work.path(), QStringLiteral(".Quillet Backup.zip")).isEmpty());

        // The archive holds the data folder as "Quillet/".
        const QString unpacked = m_work.filePath(QStringLiteral("look"));
        QDir().mkpath(unpacked);
        // The archive is unpacked into look to inspect how it is laid out.
        QCOMPARE(ZipArchive::extract(archive, unpacked), ZipArchive::ExtractResult::ok);
        QVERIFY(QFile::exists(unpacked + QStringLiteral("/Quillet/quillet.sqlite")));
        QVERIFY(QFile::exists(unpacked + QStringLiteral("/Quillet/debug.log")));
        QCOMPARE(contentsOf(unpacked + QStringLiteral("/Quillet/Recordings")), recordingsBefore);
        QFile db(unpacked + QStringLiteral("/Quillet/quillet.sqlite"));
        QVERIFY(db.open(QIODevice::ReadOnly));
        // Kept for the later slots that craft archives.
        m_databaseBytes = db.readAll();

        // Everything changes after the backup.
        store().deleteAllSessions();
        // A new dictation, deleted terms and a new recording all differ from the backup, so the
        // restore has to undo each of them.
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

        // Dictations, terms, rules and recordings all come back as they were before the backup.
        QCOMPARE(allSessions(), before);
        QCOMPARE(store().fetchTerms(), termsBefore);
        QCOMPARE(store().fetchAppRules(), rulesBefore);
        QCOMPARE(contentsOf(QDir(data()).filePath(QStringLiteral("Recordings"))), recordingsBefore);
        // The log keeps its own lines.
        QVERIFY(TestSupport::readText(AppPaths::logFile()).contains(QStringLiteral("test: after the backup")));
        // No working folder is left, either under the temporary folder or beside the data.
        QVERIFY(leftovers(m_temp, QStringLiteral("quillet-restore-")).isEmpty());
        QVERIFY(leftovers(data(), QStringLiteral(".quillet-restore-")).isEmpty());
        QVERIFY(!QFile::exists(QDir(data()).filePath(QStringLiteral("quillet.sqlite-journal"))));
    }

    void archiveWithFilesAtTheTopLevelRestores()
    {
        // Depends on backupThenRestoreRoundTrips having run first.
        QVERIFY(!m_databaseBytes.isEmpty());
        const QString archive = m_work.filePath(QStringLiteral("flat.zip"));
        // The database sits at the top level of the archive, not under Quillet/.
        craftArchive(archive, {{QStringLiteral("quillet.sqlite"), m_databaseBytes}});
        store().save(session(QStringLiteral("one more"), 0));
        BackupManager::restore(archive);
        // The three dictations of the first backup; the one saved just before the restore is gone.
        QCOMPARE(store().count(), 3);
        // An archive without recordings leaves none.
        QVERIFY(contentsOf(QDir(data()).filePath(QStringLiteral("Recordings"))).isEmpty());
    }

    void refusedArchivesChangeNothing_data()
    {
        QTest::addColumn<QList<CraftedEntry>>("entries");
        QTest::addColumn<bool>("notAZip");
        QTest::addColumn<QString>("message");
        // Empty when the row aims at no outside path.
        QTest::addColumn<QString>("escapee"); // a path the archive aims at outside the folder
        QTest::addColumn<QString>("craft");   // changes made to the archive's database
        QTest::addColumn<int>("damage");      // bytes of it overwritten
        const QString cannotOpen = QStringLiteral("The backup file could not be opened.");
        const QString notABackup = QStringLiteral("This file does not look like a Quillet backup.");
        const QByteArray db = m_databaseBytes;
        // A file in m_temp, outside the data folder; rows that aim there check that it was never
        // made.
        const QString outside = m_temp + QStringLiteral("/escaped.txt");
        QTest::newRow("parent entry") << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                                             {QStringLiteral("../escaped.txt"), "x"}}
                                      << false << cannotOpen << outside << QString() << 0;
        // ".." inside a folder climbs three levels, out of Quillet/ and past the top.
        QTest::newRow("parent inside a folder")
            << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                   {QStringLiteral("Quillet/Recordings/../../../escaped.txt"), "x"}}
            << false << cannotOpen << outside << QString() << 0;
        // m_temp.mid(1) drops the leading slash, so that entry's name looks relative; the third
        // entry names the outside file by its absolute path.
        QTest::newRow("absolute path")
            << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                   {m_temp.mid(1) + QStringLiteral("/../") + QStringLiteral("x"), "x"},
                                   {outside, "x"}}
            << false << cannotOpen << outside << QString() << 0;
        // A link entry named as the recordings folder and pointing at m_temp, listed before the
        // database.
        QTest::newRow("symbolic link") << QList<CraftedEntry>{{QStringLiteral("Quillet/Recordings"), m_temp.toUtf8(),
                                                               S_IFLNK},
                                                              {QStringLiteral("Quillet/quillet.sqlite"), db}}
                                       << false << cannotOpen << QString() << QString() << 0;
        QTest::newRow("no database") << QList<CraftedEntry>{{QStringLiteral("Quillet/Recordings/a.caf"), "caf"},
                                                            {QStringLiteral("Quillet/debug.log"), "log"}}
                                     << false << notABackup << QString() << QString() << 0;
        // The database is neither under Quillet/ nor at the top level.
        QTest::newRow("database elsewhere") << QList<CraftedEntry>{{QStringLiteral("Other/quillet.sqlite"), db}}
                                            << false << notABackup << QString() << QString() << 0;
        // 8192 bytes of one letter under the database's name.
        QTest::newRow("not a database") << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"),
                                                                QByteArray(8192, 'z')}}
                                        << false << notABackup << QString() << QString() << 0;
        QTest::newRow("not a zip") << QList<CraftedEntry>{} << true << cannotOpen << QString() << QString() << 0;
        // Archives that cannot be laid out as files: refused as whole, before anything is written,
        // not failed halfway with a message about the restore's own folders.
        QTest::newRow("duplicate entry") << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                                                {QStringLiteral("Quillet/Recordings/a.caf"), "one"},
                                                                {QStringLiteral("Quillet/Recordings/./a.caf"), "two"}}
                                         << false << cannotOpen << QString() << QString() << 0;
        // The same name is first a file, then a folder holding a.caf.
        QTest::newRow("file where a folder goes")
            << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                   {QStringLiteral("Quillet/Recordings"), "a file"},
                                   {QStringLiteral("Quillet/Recordings/a.caf"), "caf"}}
            << false << cannotOpen << QString() << QString() << 0;
        // Starting at 8 characters and adding 7 a step until reaching 4200: after 599 steps the
        // name is 4201 characters long, before "a.caf" is added.
        QString deep = QStringLiteral("Quillet/");
        while (deep.size() < 4200)
            deep += QStringLiteral("nested/");
        QTest::newRow("deep nesting") << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                                             {deep + QStringLiteral("a.caf"), "caf"}}
                                      << false << cannotOpen << QString() << QString() << 0;
        // One name of 304 characters: 300 letters plus ".caf".
        QTest::newRow("name too long") << QList<CraftedEntry>{{QStringLiteral("Quillet/quillet.sqlite"), db},
                                                              {QStringLiteral("Quillet/Recordings/")
                                                                   + QString(300, u'n') + QStringLiteral(".caf"),
                                                               "caf"}}
                                       << false << cannotOpen << QString() << QString() << 0;

        // Databases that open and record every migration, but would break the store once installed.
        const QList<CraftedEntry> crafted{{QStringLiteral("Quillet/quillet.sqlite"), db}};
        const QString newer = QStringLiteral("This backup comes from a newer version of Quillet. Update Quillet to "
                                             "restore it.");
        // Every row uses the good database, which the test slot changes by craft SQL or damage
        // bytes.
        const auto row = [&](const char *name, const QString &craft, const QString &error, int damage = 0) {
            QTest::newRow(name) << crafted << false << error << QString() << craft << damage;
        };
        // The table keeps its name, but the store's columns are gone.
        row("sessions with only an id", QStringLiteral("DROP TABLE sessions; CREATE TABLE sessions (id TEXT);"),
            notABackup);
        row("sessions is a view",
            QStringLiteral("DROP TABLE sessions; CREATE VIEW sessions AS SELECT id, createdAt FROM dictionary;"),
            notABackup);
        // The column is there by name, but with another type.
        row("column of another kind",
            QStringLiteral("ALTER TABLE sessions RENAME COLUMN wordCount TO words; "
                           "ALTER TABLE sessions ADD COLUMN wordCount TEXT;"),
            notABackup);
        // Each planted object would change how the installed store behaves, so any object beyond
        // the expected schema refuses the archive.
        row("planted trigger",
            QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON sessions BEGIN DELETE FROM sessions; END;"),
            notABackup);
        row("planted view", QStringLiteral("CREATE VIEW everything AS SELECT * FROM sessions;"), notABackup);
        row("index that refuses dictations",
            QStringLiteral("CREATE UNIQUE INDEX oneStar ON sessions(language) WHERE starred = 1;"), notABackup);
        row("check that refuses dictations",
            QStringLiteral("ALTER TABLE sessions ADD COLUMN mood TEXT CHECK (cleanupApplied = 0 OR wordCount > 2);"),
            notABackup);
        // Values read as dates must parse; one bad row refuses the whole archive.
        row("date that is no date", QStringLiteral("UPDATE sessions SET createdAt = 'last Tuesday' WHERE rowid = 1;"),
            notABackup);
        row("last use that is no date", QStringLiteral("UPDATE dictionary SET lastUsedAt = 'soon';"), notABackup);
        // No SQL; 64 bytes of the middle page are overwritten instead.
        row("damaged pages", QString(), notABackup, 64);
        // A migration name this build does not know is taken as a newer build's, and gets its own
        // message.
        row("newer build", QStringLiteral("INSERT INTO quillet_migrations (name) VALUES ('v99-from-the-future');"),
            newer);
    }

    void refusedArchivesChangeNothing()
    {
        QFETCH(QList<CraftedEntry>, entries);
        QFETCH(bool, notAZip);
        QFETCH(QString, message);
        QFETCH(QString, escapee);
        QFETCH(QString, craft);
        QFETCH(int, damage);
        // Crafting applies to the first entry, so every crafted row lists the database first.
        if (!craft.isEmpty() || damage > 0)
            entries.first().content = craftDatabase(entries.first().content, craft, damage);
        const QString archive = m_work.filePath(QStringLiteral("crafted.zip"));
        if (notAZip)
            writeFile(archive, "just some text, not an archive");
        else
            craftArchive(archive, entries);
        const qint64 count = store().count();
        // The log settles before the snapshot and the size reading, so later lines belong to this
        // restore.
        Log::shared().waitForIdle();
        const QMap<QString, QByteArray> before = contentsOf(data());
        const qsizetype logBefore = TestSupport::readText(AppPaths::logFile()).size();
        try {
            BackupManager::restore(archive);
            // Reached only if restore returns without throwing.
            QFAIL("the archive was restored");
        } catch (const BackupError &e) {
            QCOMPARE(e.description(), message);
        }
        Log::shared().waitForIdle();
        // What the log says is of a readable size and names no working folder of the restore.
        const QStringList logged =
            TestSupport::readText(AppPaths::logFile()).mid(logBefore).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : logged) {
            // Under 300 characters: a long crafted name, such as the 4201-character one, must not
            // be echoed whole.
            QVERIFY2(line.size() < 300, qPrintable(line.left(300)));
            QVERIFY2(!line.contains(QStringLiteral(".quillet-")), qPrintable(line));
        }
        QMap<QString, QByteArray> after = contentsOf(data());
        // Left out of both snapshots, so only a new log line is allowed to differ.
        after.remove(QStringLiteral("debug.log")); // may gain a line saying why
        QMap<QString, QByteArray> expected = before;
        expected.remove(QStringLiteral("debug.log"));
        QCOMPARE(after, expected);
        // The store still reports the same number of dictations, so the open connection was not
        // swapped.
        QCOMPARE(store().count(), count);
        if (!escapee.isEmpty())
            QVERIFY(!QFile::exists(escapee));
        // No restore working folder is left in the temporary folder.
        QVERIFY(leftovers(m_temp, QStringLiteral("quillet-restore-")).isEmpty());
    }

    // Databases the store can live with: they are brought up to date and installed.
    void databasesThatFitRestore_data()
    {
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<QByteArray>("log"); // a write-ahead log that goes with it
        QTest::addColumn<qint64>("count");
        // An added column the store does not use; all three dictations read back.
        QTest::newRow("an extra column") << craftDatabase(m_databaseBytes,
                                                          QStringLiteral("ALTER TABLE sessions ADD COLUMN mood TEXT;"))
                                         << QByteArray() << qint64(3);
        // earlierDatabase holds its single inserted row, so 1 is expected.
        QTest::newRow("an earlier build's") << earlierDatabase(3) << QByteArray() << qint64(1);

        // Rows that are still only in the write-ahead log, as a copy of a live database has them.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("wal.sqlite"));
        writeFile(path, m_databaseBytes);
        // The connection stays open until this data function returns. SQLite folds the log into
        // the main file when the last connection closes, and that has not happened yet when the
        // files are read at 646.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        // With automatic checkpoints off, SQLite does not copy the log into the main file on its
        // own, so the deletion stays only in the -wal file.
        db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        db.exec("DELETE FROM sessions WHERE rowid = 1");
        QFile main(path);
        QFile log(path + QStringLiteral("-wal"));
        QVERIFY(main.open(QIODevice::ReadOnly) && log.open(QIODevice::ReadOnly));
        // The main file alone still holds three rows; 2 is expected only if the restore applies
        // the log.
        QTest::newRow("with its write-ahead log") << main.readAll() << log.readAll() << qint64(2);
    }

    void databasesThatFitRestore()
    {
        QFETCH(QByteArray, database);
        QFETCH(QByteArray, log);
        QFETCH(qint64, count);
        QList<CraftedEntry> entries{{QStringLiteral("Quillet/quillet.sqlite"), database}};
        // The log is stored beside the database under the name SQLite gives it.
        if (!log.isEmpty())
            entries.append({QStringLiteral("Quillet/quillet.sqlite-wal"), log});
        const QString archive = m_work.filePath(QStringLiteral("fits.zip"));
        craftArchive(archive, entries);
        BackupManager::restore(archive);
        QCOMPARE(store().count(), count);
        // The count comes from one query, the list from another that reads every column, so both
        // must agree.
        QCOMPARE(allSessions().size(), count); // every row reads back
        // The archive's log was folded into the database before the swap: the store's own log
        // starts empty.
        QCOMPARE(QFileInfo(AppPaths::databaseFile() + QStringLiteral("-wal")).size(), qint64(0));
        // No working file of the restore is left beside the data.
        QVERIFY(leftovers(data(), QStringLiteral(".quillet-")).isEmpty());
        // Still a store that takes dictations.
        store().save(session(QStringLiteral("after the restore"), 0));
        QCOMPARE(store().count(), count + 1);
    }

    void archiveLargerThanTheDiskIsRefusedPlainly()
    {
        const QString archive = m_work.filePath(QStringLiteral("huge.zip"));
        // Declares 1 << 60 bytes once unpacked, though the archive stores a single byte.
        writeFile(archive, archiveDeclaring(QStringLiteral("Quillet/quillet.sqlite"), quint64(1) << 60));
        const QMap<QString, QByteArray> before = contentsOf(data());
        try {
            BackupManager::restore(archive);
            QFAIL("the archive was restored");
        } catch (const BackupError &e) {
            QCOMPARE(e.kind(), BackupError::Kind::notEnoughSpace);
            // 2^60 is 1,152,921,504,606,846,976 bytes, about 1.15 × 10^18, which the message shows
            // as 1.2 EB.
            QVERIFY2(e.description().startsWith(QStringLiteral("There is not enough free disk space to restore this "
                                                               "backup: it needs 1.2 EB and only ")),
                     qPrintable(e.description()));
        }
        // The whole data folder is unchanged.
        QCOMPARE(contentsOf(data()), before);
    }

    void freeSpaceIsAskedOfTheFileSystem_data()
    {
        QTest::addColumn<QString>("folder"); // under the test's home
        QTest::addColumn<qint64>("bytes");
        // Empty means requireFreeSpace must return without throwing.
        QTest::addColumn<QString>("refusal"); // the start of the description; empty: no refusal
        QTest::newRow("fits") << QStringLiteral("data") << qint64(1) << QString();
        QTest::newRow("larger than any disk")
            << QStringLiteral("data") << (qint64(1) << 60)
            << QStringLiteral("There is not enough free disk space to restore this backup: it needs 1.2 EB and only ");
        QTest::newRow("cannot be asked") << QStringLiteral("no such folder") << qint64(1)
                                         << QStringLiteral("The free disk space for ");
    }

    // statvfs on the folder itself: it answers wherever the folder is mounted, and a folder whose
    // file system cannot answer is refused with a plain reason instead of being let through.
    void freeSpaceIsAskedOfTheFileSystem()
    {
        QFETCH(QString, folder);
        QFETCH(qint64, bytes);
        QFETCH(QString, refusal);
        // "data" is the real data folder. Other names are folders under m_temp, and "no such
        // folder" is never made, so the question about free space fails.
        const QString path = folder == QLatin1String("data") ? data() : QDir(m_temp).filePath(folder);
        try {
            // 1 byte fits; 2^60 fits no disk.
            BackupManager::requireFreeSpace(path, bytes);
            QVERIFY2(refusal.isEmpty(), "not refused");
        } catch (const BackupError &e) {
            // A refusal that was not expected fails here, and the message shows its description.
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.description()));
            QCOMPARE(e.kind(), BackupError::Kind::notEnoughSpace);
            QVERIFY2(e.description().startsWith(refusal), qPrintable(e.description()));
        }
    }

    void backupIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("before"); // what is at the chosen path beforehand
        QTest::newRow("new file") << QString();
        QTest::newRow("replaces a readable file") << QStringLiteral("file");
        QTest::newRow("replaces a link") << QStringLiteral("link");
    }

    // Every dictation and recording is in it: the archive is no more readable than the data folder,
    // and a link at the chosen path is replaced rather than written through.
    void backupIsTheUsersAlone()
    {
        QFETCH(QString, before);
        const QString archive = m_work.filePath(QStringLiteral("private.zip"));
        const QString elsewhere = m_work.filePath(QStringLiteral("linked-to.txt"));
        // Cleared so the "new file" row starts with nothing at the path.
        QFile::remove(archive);
        if (before == QLatin1String("file")) {
            writeFile(archive, "an older backup");
            // Made readable by others, so the 0600 check below shows the backup did not keep the
            // old mode.
            QCOMPARE(::chmod(QFile::encodeName(archive).constData(), 0644), 0);
        }
        if (before == QLatin1String("link")) {
            writeFile(elsewhere, "not a backup");
            // The archive path is a link to elsewhere before the backup.
            QVERIFY(QFile::link(elsewhere, archive));
        }
        BackupManager::backup(archive);
        QVERIFY(!QFileInfo(archive).isSymLink());
        if (before == QLatin1String("link"))
            QCOMPARE(TestSupport::readText(elsewhere), QStringLiteral("not a backup"));
        // Zero-initialised, so the fields are set even before stat fills them.
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(archive).constData(), &info), 0);
        // Owner read and write only, whatever was at the path before.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QVERIFY(info.st_size > 100);
    }

    // The settings page runs both on the pool; errors come back through the future as thrown.
    void backgroundRunsReportLikeTheDirectOnes()
    {
        const QString archive = m_work.filePath(QStringLiteral("background.zip"));
        const qint64 count = store().count();
        BackupManager::backupInBackground(archive).waitForFinished();
        store().save(session(QStringLiteral("after the background backup"), 0));
        // The restore undoes the dictation saved after the background backup, so the count matches
        // the one taken before it.
        BackupManager::restoreInBackground(archive).waitForFinished();
        QCOMPARE(store().count(), count);

        // Plain text at the path makes the restore fail; waitForFinished throws the error here.
        writeFile(archive, "not an archive");
        try {
            BackupManager::restoreInBackground(archive).waitForFinished();
            QFAIL("the archive was restored");
        } catch (const BackupError &e) {
            QCOMPARE(e.kind(), BackupError::Kind::cannotOpen);
        }
    }

    void backupIsConsistentWhileDictationsAreStored()
    {
        std::atomic<bool> stop = false;
        std::atomic<int> written = 0;
        // The writer on the pool saves until stop is set, and written counts its saves.
        QFuture<void> writer = QtConcurrent::run([&] {
            while (!stop) {
                store().save(session(QStringLiteral("stored during the backup with several words"), 0));
                ++written;
            }
        });
        // QTRY_VERIFY waits, processing events, until more than five saves have happened, so the
        // backups below overlap the writing.
        QTRY_VERIFY(written > 5);
        const QString archive = m_work.filePath(QStringLiteral("busy.zip"));
        // Three backups in a row, each replacing the same archive while saves go on.
        for (int i = 0; i < 3; ++i)
            BackupManager::backup(archive);
        // Stop, then wait, so the writer no longer touches the store when the test goes on.
        stop = true;
        writer.waitForFinished();

        const QString unpacked = m_work.filePath(QStringLiteral("busy"));
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QCOMPARE(ZipArchive::extract(archive, unpacked), ZipArchive::ExtractResult::ok);
        // A separate store opened on the unpacked database, away from the live one.
        SessionStore copy(unpacked + QStringLiteral("/Quillet/quillet.sqlite"));
        QString check;
        copy.withConnection([&check](SQLite::Database &db) {
            check = QString::fromStdString(db.execAndGet("PRAGMA integrity_check").getString());
        });
        QCOMPARE(check, QStringLiteral("ok"));
        QVERIFY(copy.count() >= 3);
        // The live store only grows during this slot, so the copy cannot hold more than it.
        QVERIFY(copy.count() <= store().count());
    }

    // Recordings vanish while the history page deletes dictations; the snapshot of the database
    // decides what the backup holds, and a recording gone meanwhile is simply left out.
    void backupWhileDictationsAreDeleted()
    {
        store().deleteAllSessions();
        // Both the history and the recordings start empty, so every row and file below is this
        // slot's own.
        AudioArchive::deleteAll();
        QStringList ids;
        // 300 dictations, each with a 256-byte recording; minutesAgo i spreads their times.
        for (int i = 0; i < 300; ++i) {
            const DictationSession s = session(QStringLiteral("soon deleted number %1").arg(i), i);
            store().save(s);
            writeFile(QDir(AppPaths::recordingsFolder()).filePath(s.id + QStringLiteral(".caf")), QByteArray(256, 'a'));
            ids << s.id;
        }
        // A recording without a dictation (a save cut short) stays out of every backup.
        const QString orphan = RecordId::make();
        // If the orphan reached the archive, the check at 848 would fail, since no row has its id.
        writeFile(QDir(AppPaths::recordingsFolder()).filePath(orphan + QStringLiteral(".caf")), "orphan");

        std::atomic<bool> done = false;
        // The deleter removes each row first, then its recording.
        QFuture<void> deleter = QtConcurrent::run([&] {
            for (const QString &id : std::as_const(ids)) {
                store().deleteSession(id);
                AudioArchive::remove(id);
            }
            done = true;
        });
        const QString archive = m_work.filePath(QStringLiteral("deleting.zip"));
        int backups = 0;
        // Backups repeat until the deleter is done, and at least one is made even if it finished
        // first.
        while (!done || backups == 0) {
            BackupManager::backup(archive);
            ++backups;
        }
        deleter.waitForFinished();

        const QString unpacked = m_work.filePath(QStringLiteral("deleting"));
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QCOMPARE(ZipArchive::extract(archive, unpacked), ZipArchive::ExtractResult::ok);
        SessionStore copy(unpacked + QStringLiteral("/Quillet/quillet.sqlite"));
        QSet<QString> rows;
        for (const DictationSession &s :
             copy.fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 1000))
            rows.insert(s.id);
        for (const QString &name : QDir(unpacked + QStringLiteral("/Quillet/Recordings")).entryList(QDir::Files))
            QVERIFY2(rows.contains(name.chopped(4)), qPrintable(name));
        BackupManager::restore(archive);
        // The restored count equals the rows in the archive, whatever moment its snapshot caught.
        QCOMPARE(store().count(), qint64(rows.size()));
    }

    void linkedRecordingsFolderIsBackedUp()
    {
        AudioArchive::deleteAll();
        // The folder is removed so a link can take its place.
        QDir(AppPaths::recordingsFolder()).removeRecursively();
        const QString elsewhere = m_work.filePath(QStringLiteral("recordings elsewhere"));
        QDir().mkpath(elsewhere);
        const DictationSession s = session(QStringLiteral("kept on another disk"), 0);
        store().save(s);
        writeFile(QDir(elsewhere).filePath(s.id + QStringLiteral(".caf")), "far away");
        // The recordings folder is now a link to elsewhere.
        QVERIFY(QFile::link(elsewhere, AppPaths::recordingsFolder()));
        // Removes only the link when the slot returns, even on failure; elsewhere and its file
        // stay.
        const auto unlink = qScopeGuard([] { QFile::remove(AppPaths::recordingsFolder()); });

        const QString archive = m_work.filePath(QStringLiteral("linked.zip"));
        BackupManager::backup(archive);
        const QString unpacked = m_work.filePath(QStringLiteral("linked"));
        QDir().mkpath(unpacked);
        QCOMPARE(ZipArchive::extract(archive, unpacked), ZipArchive::ExtractResult::ok);
        // The file is read through the link and stored in the archive as a real file under
        // Quillet/Recordings.
        QCOMPARE(
            TestSupport::readText(unpacked + QStringLiteral("/Quillet/Recordings/") + s.id + QStringLiteral(".caf")),
            QStringLiteral("far away"));
    }

    void unreadableRecordingIsNamed()
    {
        // Taking every permission away would not stop root from reading the file.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const DictationSession s = session(QStringLiteral("cannot be read"), 0);
        store().save(s);
        const QString path = QDir(AppPaths::recordingsFolder()).filePath(s.id + QStringLiteral(".caf"));
        writeFile(path, "secret");
        // No permission bits at all, so opening the file for reading fails.
        QFile::setPermissions(path, QFile::Permissions());
        // Owner read and write come back when the slot returns, so later slots can read and delete
        // the file.
        const auto restoreMode =
            qScopeGuard([&path] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); });
        try {
            BackupManager::backup(m_work.filePath(QStringLiteral("unreadable.zip")));
            QFAIL("the backup succeeded");
        } catch (const BackupError &e) {
            // The description carries the full path of the recording that could not be read.
            QVERIFY2(e.description().contains(path), qPrintable(e.description()));
        }
    }

    void failedBackupKeepsTheEarlierOneAndSaysWhy_data()
    {
        QTest::addColumn<QString>("destination"); // under the work folder
        QTest::addColumn<QString>("reason");
        // A destination that is a folder cannot be replaced.
        QTest::newRow("a folder is there") << QStringLiteral("taken.zip") << QStringLiteral("Is a directory");
        QTest::newRow("no such folder") << QStringLiteral("missing/folder/b.zip")
                                        << QStringLiteral("No such file or directory");
    }

    // Nothing half-written is left behind, and the error names the file the user chose, not the
    // one the archive was being written to.
    void failedBackupKeepsTheEarlierOneAndSaysWhy()
    {
        QFETCH(QString, destination);
        QFETCH(QString, reason);
        const QString path = m_work.filePath(destination);
        // A folder with a child in it is at the chosen path.
        if (destination == QLatin1String("taken.zip"))
            QDir().mkpath(path + QStringLiteral("/inside"));
        Log::shared().waitForIdle();
        // The log's size beforehand, so only this backup's lines are searched.
        const qsizetype logBefore = TestSupport::readText(AppPaths::logFile()).size();
        try {
            BackupManager::backup(path);
            QFAIL("the backup succeeded");
        } catch (const BackupError &e) {
            // A failure of the destination is reported as a file error.
            QCOMPARE(e.kind(), BackupError::Kind::file);
            QCOMPARE(e.description(), QStringLiteral("The backup could not be saved as %1: %2.").arg(path, reason));
        }
        if (destination == QLatin1String("taken.zip"))
            QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
        // Hidden working files beside the destination, such as ".taken.zip" followed by anything,
        // must be gone.
        QVERIFY(leftovers(QFileInfo(path).path(), QLatin1Char('.') + QFileInfo(path).fileName()).isEmpty());
        // No working folder of the backup is left beside the data.
        QVERIFY(leftovers(data(), QStringLiteral(".quillet-backup-")).isEmpty());
        Log::shared().waitForIdle();
        // The same message the user gets is also logged.
        QVERIFY(TestSupport::readText(AppPaths::logFile())
                    .mid(logBefore)
                    .contains(QStringLiteral("app: backup failed, The backup could not be saved as ") + path));
    }

    void heldRecordingsGoWithTheBackup_data()
    {
        QTest::addColumn<QString>("hold");
        // kept: the kept file is still there at the restore; gone: it was removed; other: the user
        // has a different file under its name.
        QTest::addColumn<QString>("there"); // under the kept file's name at the restore
        QTest::newRow("held for a kept file") << QStringLiteral("kept") << QStringLiteral("kept");
        // A new machine, a wiped folder: the archive's kept file comes in, and its hold lasts.
        QTest::newRow("held for a kept file gone before the restore")
            << QStringLiteral("kept") << QStringLiteral("gone");
        // The user's own file under that name wins, and no log of the archive's meets it.
        QTest::newRow("held for a kept file, another under its name")
            << QStringLiteral("kept") << QStringLiteral("other");
        QTest::newRow("held for an earlier history") << QStringLiteral("earlier") << QStringLiteral("kept");
        // Every recording goes in then, rather than one too few.
        QTest::newRow("which are held not known") << QStringLiteral("unknown") << QStringLiteral("kept");
    }

    // Recordings of no dictation of the history, kept by a hold for a damaged history kept aside or
    // an earlier one: the backup that carries the kept file carries them and their hold, and its
    // restore has them again, held, where no recordings folder was left to carry them from, and
    // the next launch's sweep leaves them.
    void heldRecordingsGoWithTheBackup()
    {
        QFETCH(QString, hold);
        QFETCH(QString, there);
        // Starts from an empty history and no recordings.
        store().deleteAllSessions();
        AudioArchive::deleteAll();
        const QString recordings = AppPaths::recordingsFolder();
        const QString database = AppPaths::databaseFile();
        // A kept file named after the database with a ".damaged-" suffix, as a kept history is
        // named.
        const QString kept = database + QStringLiteral(".damaged-2026-12-13T201500Z");
        // Removes hold files, the kept file and its log, a link left at the recordings path, and
        // the recordings folder, whichever way the slot ends.
        const auto cleanUp = qScopeGuard([&] {
            for (const QString &file : RecordingsHold::holdFiles(recordings, database))
                QFile::remove(file);
            QFile::remove(kept);
            QFile::remove(kept + QStringLiteral("-wal"));
            if (QFileInfo(recordings).isSymLink())
                QFile::remove(recordings);
            QDir(recordings).removeRecursively();
        });
        writeFile(kept, "a damaged history");
        writeFile(kept + QStringLiteral("-wal"), "its log");
        using RecordingsHold::Written;
        if (hold == QLatin1String("unknown")) {
            // Held whole while the folder could not be listed; another folder stands there now.
            QDir(recordings).removeRecursively();
            // The link points at a path that is never made, so the folder cannot be listed.
            QVERIFY(QFile::link(m_work.filePath(QStringLiteral("not mounted")), recordings));
            // Everything is held, and the hold is written beside the history because the folder
            // cannot take it.
            QCOMPARE(RecordingsHold::holdFor(recordings, database, kept, RecordingsHold::everythingIn(recordings)),
                     Written::besideHistory);
            // Removing the link lets a real recordings folder be made below.
            QVERIFY(QFile::remove(recordings));
        }
        const DictationSession s = session(QStringLiteral("in the history"), 0);
        store().save(s);
        const QString own = s.id + QStringLiteral(".caf");
        // own has a row; held gets a hold below; orphan has neither.
        const QString held = RecordId::make() + QStringLiteral(".caf");
        const QString orphan = RecordId::make() + QStringLiteral(".caf");
        for (const QString &name : {own, held, orphan})
            writeFile(QDir(recordings).filePath(name), name.toUtf8());
        // A hold for the held name alone, written in the recordings folder.
        if (hold == QLatin1String("kept"))
            QCOMPARE(RecordingsHold::holdFor(recordings, database, kept, {held}), Written::inFolder);
        if (hold == QLatin1String("earlier"))
            QCOMPARE(
                RecordingsHold::holdForEarlierHistory(recordings, database, QDateTime::currentDateTimeUtc(), {held}),
                Written::inFolder);
        QStringList holds;
        // Only hold files inside the recordings folder are expected in the archive's Recordings; a
        // hold written beside the history is somewhere else.
        for (const QString &file : RecordingsHold::holdFiles(recordings, database)) {
            if (QFileInfo(file).path() == QDir(recordings).path())
                holds << QFileInfo(file).fileName();
        }
        // orphan goes in only when which recordings are held is not known, since then every
        // recording is kept.
        QStringList expected = QStringList{own, held} + holds;
        if (hold == QLatin1String("unknown"))
            expected << orphan;
        expected.sort();

        const QString archive = m_work.filePath(QStringLiteral("held.zip"));
        BackupManager::backup(archive);
        const QString unpacked = m_work.filePath(QStringLiteral("held"));
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QCOMPARE(ZipArchive::extract(archive, unpacked), ZipArchive::ExtractResult::ok);
        // The kept file and its -wal are carried beside the archive's database.
        QVERIFY(QFile::exists(unpacked + QStringLiteral("/Quillet/") + QFileInfo(kept).fileName()));
        QVERIFY(QFile::exists(unpacked + QStringLiteral("/Quillet/") + QFileInfo(kept).fileName() + "-wal"));
        QCOMPARE(
            QDir(unpacked + QStringLiteral("/Quillet/Recordings")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            expected);

        // The folder is removed before the restore, so restored recordings can only come from the
        // archive.
        QDir(recordings).removeRecursively();
        // For gone and other, the kept file and its log are removed before the restore.
        if (there != QLatin1String("kept")) {
            QVERIFY(QFile::remove(kept));
            QVERIFY(QFile::remove(kept + QStringLiteral("-wal")));
        }
        if (there == QLatin1String("other"))
            writeFile(kept, "the user's own");
        Log::shared().waitForIdle();
        const qsizetype logBefore = TestSupport::readText(AppPaths::logFile()).size();
        BackupManager::restore(archive);
        // The same files come back as the archive held, hold files included.
        QCOMPARE(QDir(recordings).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        QCOMPARE(TestSupport::readText(QDir(recordings).filePath(held)), held);
        // The user's file under that name is left as it was, and the archive's -wal is not put
        // beside it.
        if (there == QLatin1String("other")) {
            QCOMPARE(TestSupport::readText(kept), QStringLiteral("the user's own"));
            QVERIFY(!QFile::exists(kept + QStringLiteral("-wal")));
        } else {
            QCOMPARE(TestSupport::readText(kept), QStringLiteral("a damaged history"));
            QCOMPARE(TestSupport::readText(kept + QStringLiteral("-wal")), QStringLiteral("its log"));
        }
        Log::shared().waitForIdle();
        // The log line appears only when the kept file was missing and the restore brought it in.
        QCOMPARE(TestSupport::readText(AppPaths::logFile())
                     .mid(logBefore)
                     .contains(QStringLiteral("app: restore brought in the kept file ") + kept),
                 there == QLatin1String("gone"));
        // The hold, as read back after the restore, matches the one written before the backup.
        const RecordingsHold::Held now = RecordingsHold::held(recordings, database);
        QCOMPARE(now.unknown, hold == QLatin1String("unknown"));
        if (!now.unknown)
            QCOMPARE(now.names, QSet<QString>{held});

        // The next launch, long enough after for the sweep to take recordings of no dictation.
        const QString stray = RecordId::make() + QStringLiteral(".caf");
        writeFile(QDir(recordings).filePath(stray), "of no history");
        for (const QString &name : QDir(recordings).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(QDir(recordings).filePath(name));
            // Setting a file's time needs it open, so each file is opened for read and write.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(
                file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // The launch step that sweeps recordings of no dictation, as it would run after the store
        // opens.
        DataFolderLaunch::afterStoreOpened(&store());
        // With everything held, the sweep keeps the stray recording too; otherwise it removes it.
        if (hold == QLatin1String("unknown"))
            expected << stray;
        expected.sort();
        QCOMPARE(QDir(recordings).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // Archive names are outside input: only a kept file's own names come in beside the data, and a
    // log without its file stays out.
    void onlyKeptFilesComeInFromTheArchive()
    {
        QVERIFY(!m_databaseBytes.isEmpty());
        // A kept name with a "-2" suffix after its time.
        const QString keptName = QStringLiteral("quillet.sqlite.damaged-2026-12-13T201500Z-2");
        const QString archive = m_work.filePath(QStringLiteral("kept names.zip"));
        // Along with the kept file and its -journal, the archive holds a -wal without its kept
        // file, names with other suffixes, another database's name, and a folder under a kept-like
        // name.
        craftArchive(archive, {{QStringLiteral("Quillet/quillet.sqlite"), m_databaseBytes},
                               {QStringLiteral("Quillet/") + keptName, "kept"},
                               {QStringLiteral("Quillet/") + keptName + QStringLiteral("-journal"), "journal"},
                               {QStringLiteral("Quillet/quillet.sqlite.damaged-2026-12-14T093000Z-wal"), "log alone"},
                               {QStringLiteral("Quillet/quillet.sqlite.damaged-notes"), "x"},
                               {QStringLiteral("Quillet/quillet.sqlite.damaged-2026-12-13T201500Z.txt"), "x"},
                               {QStringLiteral("Quillet/quillet.sqlite.damaged-2026-12-13T201500Z-wal-shm"), "x"},
                               {QStringLiteral("Quillet/other.sqlite.damaged-2026-12-13T201500Z"), "x"},
                               {QStringLiteral("Quillet/quillet.sqlite.damaged-2026-12-15T000000Z/inside"), "x"}});
        // Removes everything matching "*.damaged-*" beside the data, folders included, so later
        // slots start without it.
        const auto cleanUp = qScopeGuard([] {
            for (const QFileInfo &info :
                 QDir(data()).entryInfoList({QStringLiteral("*.damaged-*")}, QDir::AllEntries | QDir::Hidden)) {
                if (info.isDir())
                    QDir(info.filePath()).removeRecursively();
                else
                    QFile::remove(info.filePath());
            }
        });
        BackupManager::restore(archive);
        // Only the kept file and its journal come in; every other name is left out.
        QCOMPARE(QDir(data()).entryList({QStringLiteral("*.damaged-*")}, QDir::AllEntries | QDir::Hidden, QDir::Name),
                 QStringList({keptName, keptName + QStringLiteral("-journal")}));
        QCOMPARE(TestSupport::readText(QDir(data()).filePath(keptName)), QStringLiteral("kept"));
        QCOMPARE(TestSupport::readText(QDir(data()).filePath(keptName + QStringLiteral("-journal"))),
                 QStringLiteral("journal"));
        // No working folder of the restore is left beside the data.
        QVERIFY(leftovers(data(), QStringLiteral(".quillet-restore-")).isEmpty());
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
