// What a crash costs: real Quillet processes killed in the middle of a restore's swap and of
// storing dictations, then launched again over the same data folder.
#include "App/Base/AppPaths.h"
#include "Data/Backup/ZipArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/DamagedDatabase.h"
#include "Data/Store/HistoryOpen.h"
#include "Data/Store/RecordingsHold.h"
#include "Data/Store/SessionStore.h"
#include "Platform/Audio/AudioFileReader.h"
#include "support/DamagedIndexes.h"
#include "support/Dictations.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(DamagedIndexes::Damage)

namespace {

/// Points the data folder at a new, empty place for this case (children inherit it).
QString freshDataFolder(const QString &name)
{
    const QString home = QDir(TestSupport::testHome()).filePath(name);
    QDir(home).removeRecursively();
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    return AppPaths::dataFolder();
}

/// Runs the child process to its end (or its death); gives its standard output.
QString runChild(const QStringList &arguments, QProcess::ExitStatus expected = QProcess::NormalExit)
{
    QProcess child;
    child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    child.start(QStringLiteral(DATA_CHILD), arguments);
    if (!child.waitForFinished(30000))
        qWarning("the child did not finish");
    if (child.exitStatus() != expected)
        qWarning("child %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 child.readAllStandardError().constData());
    return child.exitStatus() == expected ? QString::fromUtf8(child.readAllStandardOutput()).trimmed() : QString();
}

/// A data folder holding `count` dictations, each with a recording that says which set it is of.
QStringList seed(const QString &data, int count, const QByteArray &mark)
{
    QStringList ids;
    SessionStore store(QDir(data).filePath(QStringLiteral("quillet.sqlite")));
    QDir().mkpath(QDir(data).filePath(QStringLiteral("Recordings")));
    for (int i = 0; i < count; ++i) {
        const DictationSession session = Dictations::make(QStringLiteral("dictation %1 of %2").arg(i).arg(count));
        store.save(session);
        QFile file(QDir(data).filePath(QStringLiteral("Recordings/") + session.id + QStringLiteral(".caf")));
        file.open(QIODevice::WriteOnly);
        file.write(mark + session.id.toUtf8());
        ids << session.id;
    }
    ids.sort();
    return ids;
}

/// The recordings of the data folder: name to content.
QMap<QString, QByteArray> recordings()
{
    QMap<QString, QByteArray> files;
    const QDir folder(AppPaths::recordingsFolder());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::ReadOnly);
        files.insert(name, file.readAll());
    }
    return files;
}

/// The names of the recordings in the data folder, the marks beside them left out.
QStringList recordingNames()
{
    return QDir(AppPaths::recordingsFolder()).entryList({QStringLiteral("*.caf")}, QDir::Files, QDir::Name);
}

QMap<QString, QByteArray> expectedRecordings(const QStringList &ids, const QByteArray &mark)
{
    QMap<QString, QByteArray> files;
    for (const QString &id : ids)
        files.insert(id + QStringLiteral(".caf"), mark + id.toUtf8());
    return files;
}

/// Every folder and file under `folder` (itself included) that anyone but the user may use.
QStringList openToOthers(const QString &folder)
{
    QStringList open;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : std::as_const(paths)) {
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            continue;
        const mode_t wanted = S_ISDIR(info.st_mode) ? 0700 : 0600;
        if ((info.st_mode & 0777) != wanted)
            open << QStringLiteral("%1 %2").arg(QDir(folder).relativeFilePath(path)).arg(info.st_mode & 0777, 0, 8);
    }
    return open;
}

} // namespace

class TestDataSafety : public QObject
{
    Q_OBJECT
private:
    QString m_archive; // a backup of three dictations with their recordings
    QStringList m_archiveIds;

private Q_SLOTS:
    void initTestCase()
    {
        const QString source = freshDataFolder(QStringLiteral("archive-source"));
        m_archiveIds = seed(source, 3, "restored ");
        QList<ZipArchive::Entry> entries{
            {QStringLiteral("Quillet/"), {}},
            {QStringLiteral("Quillet/quillet.sqlite"), QDir(source).filePath(QStringLiteral("quillet.sqlite"))},
            {QStringLiteral("Quillet/Recordings/"), {}}};
        for (const QString &id : std::as_const(m_archiveIds))
            entries.append({QStringLiteral("Quillet/Recordings/") + id + QStringLiteral(".caf"),
                            QDir(source).filePath(QStringLiteral("Recordings/") + id + QStringLiteral(".caf"))});
        m_archive = QDir(TestSupport::testHome()).filePath(QStringLiteral("backup.zip"));
        QCOMPARE(ZipArchive::write(m_archive, entries), QString());
    }

    // The restoring process is killed just before each step of the swap; the next launch must
    // find the previous data or the restored data, whole, never an empty store.
    void swapCutShort_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("logLine");
        const QString undone = QStringLiteral("app: undid a restore that was cut short, the previous data is back");
        const QString finished = QStringLiteral("app: finished a restore that was cut short");
        QTest::newRow("staged, nothing moved")
            << "begin" << false << "app: removed the staging of a restore that was cut short";
        QTest::newRow("nothing aside yet") << "aside quillet.sqlite" << false << undone;
        QTest::newRow("database aside") << "aside Recordings" << false << undone;
        QTest::newRow("all aside, not marked") << "mark" << false << undone;
        QTest::newRow("marked, nothing in") << "in quillet.sqlite" << true << finished;
        QTest::newRow("database in") << "in Recordings" << true << finished;
        QTest::newRow("held recording not carried yet") << "carry held" << true << finished;
        QTest::newRow("hold not carried yet") << "carry hold" << true << finished;
        QTest::newRow("all in") << "discard" << true << finished;
        QTest::newRow("not cut short") << QString() << true << QString();
    }

    // Each case also has a recording of no dictation, held for a history kept aside: it is there
    // after the next launch's clearing of recordings, whichever data that launch found.
    void swapCutShort()
    {
        QFETCH(QString, step);
        QFETCH(bool, restored);
        QFETCH(QString, logLine);
        const QString data = freshDataFolder(QStringLiteral("swap-") + QString::fromUtf8(QTest::currentDataTag()));
        const QStringList previousIds = seed(data, 2, "previous ");
        const QString kept = AppPaths::databaseFile() + QStringLiteral(".damaged-2026-12-13T201500Z");
        const QString held = RecordId::make() + QStringLiteral(".caf");
        QMap<QString, QByteArray> heldFiles{{held, "held"}};
        {
            QFile file(kept);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QFile recording(QDir(AppPaths::recordingsFolder()).filePath(held));
            QVERIFY(recording.open(QIODevice::WriteOnly) && recording.write(heldFiles[held]) > 0);
            // Old enough for the clearing to take it, were it not held.
            QVERIFY(recording.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                          QFileDevice::FileModificationTime));
        }
        QCOMPARE(RecordingsHold::holdFor(AppPaths::recordingsFolder(), AppPaths::databaseFile(), kept, {held}),
                 RecordingsHold::Written::inFolder);
        for (const QString &path : RecordingsHold::holdFiles(AppPaths::recordingsFolder(), AppPaths::databaseFile())) {
            QFile hold(path);
            QVERIFY(hold.open(QIODevice::ReadOnly));
            heldFiles.insert(QFileInfo(path).fileName(), hold.readAll());
        }
        QCOMPARE(heldFiles.size(), 2);
        if (step == QLatin1String("carry held"))
            step = QStringLiteral("carry ") + held;
        if (step == QLatin1String("carry hold"))
            step = QStringLiteral("carry ") + heldFiles.firstKey(); // the hold's name starts with a dot
        QVERIFY(heldFiles.firstKey() != held);

        runChild({QStringLiteral("restore"), m_archive, step},
                 step.isEmpty() ? QProcess::NormalExit : QProcess::CrashExit);
        const QString count = runChild({QStringLiteral("launch")});

        QCOMPARE(count, QString::number(restored ? 3 : 2));
        QMap<QString, QByteArray> expected =
            restored ? expectedRecordings(m_archiveIds, "restored ") : expectedRecordings(previousIds, "previous ");
        expected.insert(heldFiles);
        QCOMPARE(recordings(), expected);
        QCOMPARE(QDir(data).entryList({QStringLiteral(".quillet-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        const QString log = TestSupport::readText(AppPaths::logFile());
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log));
        // A second launch has nothing left to mend.
        QCOMPARE(runChild({QStringLiteral("launch")}), count);
        // Counted by what the recovery says: the paths in other lines name the case.
        const QString recovered = QStringLiteral("a restore that was cut short");
        QCOMPARE(TestSupport::readText(AppPaths::logFile()).count(recovered), log.count(recovered));
    }

    // A file past what the file system (or the user's limit) lets one file grow to: said in terms
    // of the user's data folder, not of the restore's working folders.
    void fileTooLargeIsSaidPlainly()
    {
        const QString data = freshDataFolder(QStringLiteral("file-too-large"));
        const QStringList previousIds = seed(data, 2, "previous ");
        const QString large = QDir(TestSupport::testHome()).filePath(QStringLiteral("large.caf"));
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4 << 20, 'a'));
        file.close();
        const QString archive = QDir(TestSupport::testHome()).filePath(QStringLiteral("large.zip"));
        QCOMPARE(
            ZipArchive::write(
                archive, {{QStringLiteral("Quillet/quillet.sqlite"), AppPaths::databaseFile()},
                          {QStringLiteral("Quillet/Recordings/") + RecordId::make() + QStringLiteral(".caf"), large}}),
            QString());

        const QString shown = runChild({QStringLiteral("restore-limited"), archive, QString::number(1 << 20)});
        QCOMPARE(shown,
                 QStringLiteral("The backup could not be unpacked into the data folder %1: File too large.").arg(data));
        QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("2"));
        QCOMPARE(recordings(), expectedRecordings(previousIds, "previous "));
        QCOMPARE(QDir(data).entryList({QStringLiteral(".quillet-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    void filesAreTheUsersAlone_data()
    {
        QTest::addColumn<bool>("loose"); // as an earlier build left it
        QTest::addColumn<bool>("restore");
        QTest::newRow("first launch") << false << false;
        QTest::newRow("earlier build's folder") << true << false;
        QTest::newRow("after a restore") << false << true;
    }

    void filesAreTheUsersAlone()
    {
        QFETCH(bool, loose);
        QFETCH(bool, restore);
        const QString data = freshDataFolder(QStringLiteral("modes-") + QString::fromUtf8(QTest::currentDataTag()));
        if (loose) {
            QDir().mkpath(data);
            seed(data, 2, "loose ");
            QFile log(AppPaths::logFile());
            QVERIFY(log.open(QIODevice::WriteOnly));
            for (const QString &path : {data, AppPaths::recordingsFolder()})
                QFile::setPermissions(path, QFile::Permissions(0x7755));
            QFile::setPermissions(log.fileName(), QFile::Permissions(0x6644));
            QVERIFY(!openToOthers(data).isEmpty());
        }
        QCOMPARE(runChild({QStringLiteral("launch")}), QString::number(loose ? 2 : 0));
        if (restore) {
            runChild({QStringLiteral("restore"), m_archive, QString()});
            QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("3"));
        }
        QVERIFY(QFile::exists(AppPaths::databaseFile()));
        QVERIFY(QFile::exists(AppPaths::logFile()));
        QCOMPARE(openToOthers(data), QStringList());
    }

    // Dictations are stored with their recordings until the process is killed mid-way; no torn
    // file may sit under a recording's name, and the next launch clears what has no dictation.
    void killedWhileSaving_data()
    {
        QTest::addColumn<int>("afterMs"); // after the first stored dictation
        QTest::newRow("at once") << 0;
        QTest::newRow("a little later") << 37;
        QTest::newRow("later") << 113;
        QTest::newRow("much later") << 311;
    }

    void killedWhileSaving()
    {
        QFETCH(int, afterMs);
        constexpr qint64 frames = 48000;
        const QString data = freshDataFolder(QStringLiteral("saving-") + QString::fromUtf8(QTest::currentDataTag()));
        QProcess child;
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        child.start(QStringLiteral(DATA_CHILD), {QStringLiteral("save"), QString::number(frames)});
        QVERIFY(child.waitForReadyRead(30000));
        QTest::qWait(afterMs);
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        const QDir folder(AppPaths::recordingsFolder());
        const QStringList named = folder.entryList({QStringLiteral("*.caf")}, QDir::Files);
        QVERIFY(!named.isEmpty());
        for (const QString &name : named) {
            AudioFileReader reader;
            QVERIFY2(reader.open(folder.filePath(name)), qPrintable(name));
            QCOMPARE(reader.frames(), frames);
        }
        // What a crash may leave, planted as well so every case has some: a recording whose row
        // never came and an unfinished one, both from an hour ago, and a new recording whose row is
        // still being written.
        const QString orphan = RecordId::make() + QStringLiteral(".caf");
        const QString unfinished = QLatin1Char('.') + RecordId::make() + QStringLiteral(".caf.partial");
        const QString young = RecordId::make() + QStringLiteral(".caf");
        for (const QString &name : {orphan, unfinished, young}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("crash");
        }
        const QDateTime anHourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (name != young)
                QVERIFY(file.setFileTime(anHourAgo, QFileDevice::FileModificationTime));
        }

        const qint64 count = runChild({QStringLiteral("launch")}).toLongLong();
        QSet<QString> rows;
        SessionStore store(AppPaths::databaseFile());
        for (const DictationSession &s :
             store.fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 100000))
            rows.insert(s.id + QStringLiteral(".caf"));
        QCOMPARE(rows.size(), count);
        QSet<QString> left;
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
            left.insert(name);
        QSet<QString> expected = rows;
        expected.insert(young);
        QCOMPARE(left, expected);
        const QString log = TestSupport::readText(AppPaths::logFile());
        QVERIFY2(log.contains(QStringLiteral("archive: removed ")), qPrintable(log));
    }

    // Recordings of a history kept aside as damaged that could not go with it (their folder a
    // mount point, say) have no dictation in the new history: no launch removes them while the
    // kept file is there, whatever their times say (a copy or a restore of the folder keeps none),
    // while one the new history's crash left after them goes. Once the user removes the kept file,
    // they are orphans like any other.
    void aKeptHistorysRecordingsOutliveTheLaunchSweep()
    {
        freshDataFolder(QStringLiteral("kept-recordings"));
        QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("0")); // a new history, no recordings yet
        QVERIFY(QDir().mkpath(AppPaths::recordingsFolder()));
        const QString kept = AppPaths::databaseFile() + QStringLiteral(".damaged-2026-12-13T201500Z");
        QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
        const QDir folder(AppPaths::recordingsFolder());
        const QString recording = RecordId::make() + QStringLiteral(".caf");
        const QString orphan = RecordId::make() + QStringLiteral(".caf");
        const auto write = [&folder](const QString &name, qint64 age) {
            QFile file(folder.filePath(name));
            return file.open(name.startsWith(QLatin1Char('.')) ? QIODevice::ReadWrite : QIODevice::WriteOnly)
                   && (name.startsWith(QLatin1Char('.')) || (file.write("a recording") > 0 && file.flush()))
                   && file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age),
                                       QFileDevice::FileModificationTime);
        };
        QVERIFY(write(recording, 3 * 3600));
        // Where the folder would have gone, something is: it stays, held as the kept history's.
        QVERIFY(QDir().mkpath(AppPaths::recordingsFolder() + QStringLiteral(".damaged-2026-12-13T201500Z")));
        const RecordingsHold::Place place =
            RecordingsHold::keepWith(AppPaths::recordingsFolder(), AppPaths::databaseFile(), kept);
        QCOMPARE(place.folder, QDir::cleanPath(AppPaths::recordingsFolder()));
        QVERIFY(!place.moved);
        QVERIFY(place.held);
        // Re-dated, as a copy makes it: the hold two hours old, the held recording and the new
        // history's orphan one hour.
        QVERIFY(write(QStringLiteral(".recordings-of.damaged-2026-12-13T201500Z"), 2 * 3600));
        QVERIFY(write(recording, 3600));
        QVERIFY(write(orphan, 3600));

        for (int launch = 0; launch < 2; ++launch) {
            QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("0"));
            QVERIFY(folder.exists(recording));
            QVERIFY(!folder.exists(orphan));
        }
        QVERIFY(TestSupport::readText(AppPaths::logFile())
                    .contains(QStringLiteral("archive: recordings without a dictation left, the folder also holds "
                                             "those of the history kept as ")
                              + kept));

        QVERIFY(QFile::remove(kept));
        QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("0"));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A launch kept a damaged history aside and held its recordings in the recordings folder (a
    // link, which stays), then died before its message showed; a restore follows. The message
    // still says the recordings stay in the recordings folder: the restored folder under that path
    // has them, and the clearing of recordings leaves them there.
    void anUntoldKeptHistoryStaysTrueThroughARestore()
    {
        freshDataFolder(QStringLiteral("untold-then-restored"));
        QVERIFY(AppPaths::ensureDataFolder());
        const QString linked = QDir(TestSupport::testHome()).filePath(QStringLiteral("untold-linked"));
        QDir(linked).removeRecursively();
        QVERIFY(QDir().mkpath(linked));
        const QString held = RecordId::make() + QStringLiteral(".caf");
        {
            QFile recording(QDir(linked).filePath(held));
            QVERIFY(recording.open(QIODevice::WriteOnly) && recording.write("kept history's") > 0);
            QVERIFY(recording.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                          QFileDevice::FileModificationTime));
        }
        QVERIFY(QFile::link(linked, AppPaths::recordingsFolder()));
        QFile file(AppPaths::databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("These are my notes, not a database.\n").repeated(200));
        file.close();
        runChild({QStringLiteral("launch-killed"), QStringLiteral("open")}, QProcess::CrashExit);
        QCOMPARE(DamagedDatabase::keptFiles(AppPaths::databaseFile()).size(), 1);

        runChild({QStringLiteral("restore"), m_archive, QString()});
        QVERIFY(!QFileInfo(AppPaths::recordingsFolder()).isSymLink());
        const QString notice = QStringLiteral("notice %1").arg(int(HistoryOpen::Notice::Kind::keptDamaged));
        const QString launched = runChild({QStringLiteral("launch")});
        QVERIFY2(launched.split(QLatin1Char('\n')) == QStringList({QStringLiteral("3"), notice}), qPrintable(launched));
        QCOMPARE(TestSupport::readText(QDir(AppPaths::recordingsFolder()).filePath(held)),
                 QStringLiteral("kept history's"));
        QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("3"));
        QVERIFY(QFile::exists(QDir(AppPaths::recordingsFolder()).filePath(held)));
        // The user's own folder keeps what it had.
        QVERIFY(QFile::exists(QDir(linked).filePath(held)));
    }

    // A history whose file was moved away: the launch starts a new one, which claims none of the
    // recordings already there, at this launch or any later one; put back, the history finds them.
    void aMissingHistorysRecordingsAreLeftAlone()
    {
        const QString data = freshDataFolder(QStringLiteral("moved-away"));
        const QStringList ids = seed(data, 3, "moved away ");
        DamagedIndexes::writeRecordings(AppPaths::recordingsFolder(), ids, 3600);
        const QString away = QDir(TestSupport::testHome()).filePath(QStringLiteral("moved-away.sqlite"));
        QFile::remove(away);
        QVERIFY(QFile::rename(AppPaths::databaseFile(), away));

        // Told once that no history was found and a new one started.
        const QString told = QStringLiteral("0\nnotice %1").arg(int(HistoryOpen::Notice::Kind::historyNotFound));
        for (int launch = 0; launch < 2; ++launch) {
            QCOMPARE(runChild({QStringLiteral("launch")}), launch == 0 ? told : QStringLiteral("0"));
            QCOMPARE(recordingNames(), expectedRecordings(ids, {}).keys());
        }
        QVERIFY(
            TestSupport::readText(AppPaths::logFile()).contains(QStringLiteral("are left as an earlier history's")));

        QVERIFY(QFile::remove(AppPaths::databaseFile()));
        QVERIFY(QFile::rename(away, AppPaths::databaseFile()));
        QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("3"));
        QCOMPARE(recordingNames(), expectedRecordings(ids, {}).keys());
    }

    // The launch dies at each step of putting a mended copy in the damaged file's place: the next
    // launch finds the history mended, the damaged file kept as it was, and every recording.
    void aMendCutShortLosesNothing_data()
    {
        QTest::addColumn<DamagedIndexes::Damage>("damage");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("rows");
        const auto lost = DamagedIndexes::Damage::newestRowLost;
        QTest::newRow("row lost, before the kept name") << lost << "link" << 299;
        QTest::newRow("row lost, before the recordings are marked") << lost << "hold" << 299;
        QTest::newRow("row lost, before the copy is named whole") << lost << "mended" << 299;
        QTest::newRow("row lost, before the copy takes its place") << lost << "replace" << 299;
        QTest::newRow("search index, before the copy takes its place")
            << DamagedIndexes::Damage::searchStructure << "replace" << 300;
    }

    void aMendCutShortLosesNothing()
    {
        QFETCH(DamagedIndexes::Damage, damage);
        QFETCH(QString, step);
        QFETCH(int, rows);
        const QString data = freshDataFolder(QStringLiteral("mend-cut-") + QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(AppPaths::ensureDataFolder());
        DamagedIndexes::writeHistory(AppPaths::databaseFile(), 300);
        const QStringList ids = DamagedIndexes::ids(AppPaths::databaseFile());
        DamagedIndexes::writeRecordings(AppPaths::recordingsFolder(), ids, 3600);
        DamagedIndexes::damage(AppPaths::databaseFile(), damage);
        QFile damagedFile(AppPaths::databaseFile());
        QVERIFY(damagedFile.open(QIODevice::ReadOnly));
        const QByteArray damaged = damagedFile.readAll();
        damagedFile.close();

        runChild({QStringLiteral("launch-killed"), step}, QProcess::CrashExit);
        QVERIFY(QFile::exists(AppPaths::databaseFile()));
        const QStringList told = runChild({QStringLiteral("launch")}).split(QLatin1Char('\n'));
        QCOMPARE(told.value(0), QString::number(rows));
        if (rows < 300) // said at the launch that finished the mend
            QCOMPARE(told.value(1), QStringLiteral("notice %1").arg(int(HistoryOpen::Notice::Kind::rowsLost)));
        QCOMPARE(recordingNames().size(), 300);
        const QStringList kept = DamagedDatabase::keptFiles(AppPaths::databaseFile());
        QCOMPARE(kept.size(), 1);
        QFile keptFile(kept.constFirst());
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QVERIFY(keptFile.readAll() == damaged);
        QCOMPARE(QDir(data).entryList({QStringLiteral("*.mending*")}, QDir::Files | QDir::Hidden), QStringList());

        // A second launch has nothing left to mend, nor to say.
        QCOMPARE(runChild({QStringLiteral("launch")}), QString::number(rows));
        QCOMPARE(recordingNames().size(), 300);
    }

    // The launch dies as soon as a new history has taken the place of one it kept aside, or of one
    // that is missing: what it had to tell is told at the next launch, once.
    void aNewHistoryCutShortStillTellsWhy_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("kind");
        QTest::newRow("a history kept aside") << false << int(HistoryOpen::Notice::Kind::keptDamaged);
        QTest::newRow("a history missing") << true << int(HistoryOpen::Notice::Kind::historyMissing);
    }

    void aNewHistoryCutShortStillTellsWhy()
    {
        QFETCH(bool, missing);
        QFETCH(int, kind);
        freshDataFolder(QStringLiteral("new-history-cut-") + QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(AppPaths::ensureDataFolder());
        QFile file(AppPaths::databaseFile() + (missing ? QStringLiteral(".damaged-2026-12-13T201500Z") : QString()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("These are my notes, not a database.\n").repeated(200));
        file.close();

        runChild({QStringLiteral("launch-killed"), QStringLiteral("open")}, QProcess::CrashExit);
        QCOMPARE(runChild({QStringLiteral("launch")}).split(QLatin1Char('\n')),
                 QStringList({QStringLiteral("0"), QStringLiteral("notice %1").arg(kind)}));
        QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("0"));
    }

    // A disk that fills up, really: a small file system of its own (tmpfs) mounted, for one child
    // process, where the data folder or the chosen archive lives. Needs the right to mount: root,
    // or an ordinary user where the system lets one make a namespace of one's own. A chroot or a
    // container without that right cannot make the disk, and the test says so and skips.
    void fullDiskIsSaidPlainly_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("restore unpacking") << QStringLiteral("restore");
        QTest::newRow("backup writing") << QStringLiteral("backup");
    }

    void fullDiskIsSaidPlainly()
    {
        QFETCH(QString, action);
        const QString diskMounted = QStringLiteral("small-disk-mounted");
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("needs unshare(1) to mount a small disk for one process");
        const QString home = QDir(TestSupport::testHome()).filePath(QStringLiteral("small-disk-") + action);
        QDir(home).removeRecursively();
        const QString disk = QDir(home).filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QStringList script;
        if (action == QLatin1String("restore")) {
            // Thousands of small recordings: each takes a page of the disk, far more than the sizes
            // the archive declares, so the room checked beforehand runs out during the unpacking.
            const QString source = QDir(home).filePath(QStringLiteral("source"));
            QVERIFY(QDir().mkpath(source));
            QList<ZipArchive::Entry> entries{{QStringLiteral("Quillet/quillet.sqlite"), AppPaths::databaseFile()}};
            QFile tiny(QDir(source).filePath(QStringLiteral("tiny.caf")));
            QVERIFY(tiny.open(QIODevice::WriteOnly));
            tiny.write("c");
            tiny.close();
            for (int i = 0; i < 6000; ++i)
                entries.append({QStringLiteral("Quillet/Recordings/%1.caf").arg(i), tiny.fileName()});
            const QString archive = QDir(home).filePath(QStringLiteral("many.zip"));
            QCOMPARE(ZipArchive::write(archive, entries), QString());
            environment.insert(QStringLiteral("XDG_DATA_HOME"), disk);
            script = {QStringLiteral(
                          "mount -t tmpfs -o size=20m tmpfs \"$1\" && echo %1 && exec \"$2\" seeded-restore \"$3\"")
                          .arg(diskMounted),
                      QStringLiteral("sh"), disk, QStringLiteral(DATA_CHILD), archive};
        } else {
            freshDataFolder(QStringLiteral("small-disk-data"));
            runChild({QStringLiteral("seed"), QStringLiteral("1"), QString::number(4 << 20)});
            const QString archive = QDir(disk).filePath(QStringLiteral("Quillet Backup.zip"));
            environment.insert(QStringLiteral("XDG_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
            script = {QStringLiteral(
                          "mount -t tmpfs -o size=1m tmpfs \"$1\" && echo %1 && \"$2\" backup \"$3\" && ls -A \"$1\"")
                          .arg(diskMounted),
                      QStringLiteral("sh"), disk, QStringLiteral(DATA_CHILD), archive};
        }
        child.setProcessEnvironment(environment);
        QStringList unshare;
        if (::geteuid() != 0) // root of a namespace of its own, which may mount there
            unshare << QStringLiteral("--user") << QStringLiteral("--map-root-user");
        unshare << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
                << QStringLiteral("sh") << QStringLiteral("-c");
        child.start(QStringLiteral("unshare"), unshare + script);
        QVERIFY(child.waitForFinished(60000));
        const QString error = QString::fromUtf8(child.readAllStandardError()).trimmed();
        QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Only the child's own word tells that the disk was made; anything else after it is Quillet's.
        if (lines.value(0) != diskMounted)
            QSKIP(qPrintable(QStringLiteral("cannot mount a small disk here: ")
                             + (error.isEmpty() ? QStringLiteral("no reason given") : error)));
        lines.removeFirst();
        if (action == QLatin1String("restore")) {
            QCOMPARE(lines.value(0), QStringLiteral("There is not enough free disk space to restore this backup. Free "
                                                    "some space and try again."));
            QCOMPARE(lines.value(1), QStringLiteral("2")); // the dictations from before the restore
            QCOMPARE(lines.value(2), QString());           // and nothing of the restore left beside them
        } else {
            QCOMPARE(lines.value(0),
                     QStringLiteral("There is not enough free disk space to save the backup as %1. Free some space "
                                    "and try again.")
                         .arg(QDir(disk).filePath(QStringLiteral("Quillet Backup.zip"))));
            QCOMPARE(lines.value(1), QString()); // nothing half-written on that disk
        }
    }

    // Another copy launches while a backup is being written (the first copy quits and finishes it):
    // its clearing of what crashes left behind leaves the backup's working folder alone.
    void aLaunchLeavesABackupUnderWayAlone()
    {
        const QString data = freshDataFolder(QStringLiteral("backup-under-way"));
        runChild({QStringLiteral("seed"), QStringLiteral("1"), QString::number(120 << 20)});
        const QString folder = QDir(TestSupport::testHome()).filePath(QStringLiteral("backups"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString archive = QDir(folder).filePath(QStringLiteral("Quillet Backup.zip"));
        QProcess backup;
        backup.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        backup.start(QStringLiteral(DATA_CHILD), {QStringLiteral("backup"), archive});
        QVERIFY(QTest::qWaitFor(
            [&] { return !QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty(); },
            30000));
        QCOMPARE(backup.state(), QProcess::Running);
        QVERIFY(!runChild({QStringLiteral("launch")}).isEmpty());
        QVERIFY(!runChild({QStringLiteral("launch")}).isEmpty());
        QVERIFY(backup.waitForFinished(120000));
        QCOMPARE(QString::fromUtf8(backup.readAllStandardOutput()).trimmed(), QStringLiteral("done"));
        QVERIFY(ZipArchive::unpackedSize(archive) > qint64(120 << 20));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Quillet Backup.zip")});
        QCOMPARE(QDir(data).entryList({QStringLiteral(".quillet-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // A backup whose process died (a kill, a logout that did not wait) leaves its working folder
    // and a half-written archive beside the chosen place: the next launch removes both, and
    // nothing else there.
    void aBackupCutShortIsClearedAtTheNextLaunch()
    {
        const QString data = freshDataFolder(QStringLiteral("backup-cut-short"));
        runChild({QStringLiteral("seed"), QStringLiteral("1"), QString::number(120 << 20)});
        const QString folder = QDir(TestSupport::testHome()).filePath(QStringLiteral("cut-short"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QFile earlier(QDir(folder).filePath(QStringLiteral("Quillet Backup.zip")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier backup");
        earlier.close();
        QProcess backup;
        backup.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        backup.start(QStringLiteral(DATA_CHILD), {QStringLiteral("backup"), earlier.fileName()});
        QVERIFY(QTest::qWaitFor(
            [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() > 1; },
            30000));
        QTest::qWait(300);
        backup.kill();
        QVERIFY(backup.waitForFinished(10000));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
        QVERIFY(!QDir(data).entryList({QStringLiteral(".quillet-backup-*")}, QDir::Dirs | QDir::Hidden).isEmpty());

        QCOMPARE(runChild({QStringLiteral("launch")}), QStringLiteral("1"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Quillet Backup.zip")});
        QCOMPARE(TestSupport::readText(earlier.fileName()), QStringLiteral("an earlier backup"));
        QCOMPARE(QDir(data).entryList({QStringLiteral(".quillet-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        QVERIFY(TestSupport::readText(AppPaths::logFile())
                    .contains(QStringLiteral("app: removed the unfinished archive of a backup that was cut short")));
    }

    // Another copy launches while a restore swaps the data (the first copy quits and finishes it):
    // it waits for the swap instead of taking it for one a crash cut short, then opens the
    // restored data.
    void aLaunchWaitsForARestoreUnderWay_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("before the swap") << QStringLiteral("begin");
        QTest::newRow("database aside") << QStringLiteral("aside Recordings");
        QTest::newRow("marked") << QStringLiteral("in quillet.sqlite");
        QTest::newRow("discarding the previous data") << QStringLiteral("discard");
    }

    void aLaunchWaitsForARestoreUnderWay()
    {
        QFETCH(QString, step);
        const QString data =
            freshDataFolder(QStringLiteral("restore-under-way-") + QString::fromUtf8(QTest::currentDataTag()));
        seed(data, 2, "previous ");
        QProcess restore;
        restore.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        restore.start(QStringLiteral(DATA_CHILD), {QStringLiteral("restore-paused"), m_archive, step});
        QVERIFY(restore.waitForReadyRead(30000));
        QCOMPARE(restore.readLine().trimmed(), QByteArray("paused"));

        QProcess launch;
        launch.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        launch.start(QStringLiteral(DATA_CHILD), {QStringLiteral("launch")});
        QVERIFY(QTest::qWaitFor(
            [] {
                return TestSupport::readText(AppPaths::logFile())
                    .contains(QStringLiteral("app: waiting for a restore that another copy of Quillet is finishing"));
            },
            10000));
        QTest::qWait(300);
        QCOMPARE(launch.state(), QProcess::Running);

        restore.write("go on\n");
        QVERIFY(restore.waitForFinished(30000));
        QVERIFY(restore.readAllStandardOutput().contains("restored"));
        QVERIFY(launch.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(launch.readAllStandardOutput()).trimmed(), QStringLiteral("3"));
        QCOMPARE(recordings(), expectedRecordings(m_archiveIds, "restored "));
        QCOMPARE(QDir(data).entryList({QStringLiteral(".quillet-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        QVERIFY(!TestSupport::readText(AppPaths::logFile()).contains(QStringLiteral("cut short")));
    }
};

QTEST_GUILESS_MAIN(TestDataSafety)
#include "tst_datasafety.moc"
