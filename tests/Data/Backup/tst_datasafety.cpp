// What a crash costs: real Quillet processes killed in the middle of a restore's swap and of
// storing dictations, then launched again over the same data folder.
#include "App/Base/AppPaths.h"
#include "Data/Backup/ZipArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Platform/Audio/AudioFileReader.h"
#include "support/Dictations.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <sys/stat.h>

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
        QTest::newRow("all in") << "discard" << true << finished;
        QTest::newRow("not cut short") << QString() << true << QString();
    }

    void swapCutShort()
    {
        QFETCH(QString, step);
        QFETCH(bool, restored);
        QFETCH(QString, logLine);
        const QString data = freshDataFolder(QStringLiteral("swap-") + QString::fromUtf8(QTest::currentDataTag()));
        const QStringList previousIds = seed(data, 2, "previous ");

        runChild({QStringLiteral("restore"), m_archive, step},
                 step.isEmpty() ? QProcess::NormalExit : QProcess::CrashExit);
        const QString count = runChild({QStringLiteral("launch")});

        QCOMPARE(count, QString::number(restored ? 3 : 2));
        QCOMPARE(recordings(), restored ? expectedRecordings(m_archiveIds, "restored ")
                                        : expectedRecordings(previousIds, "previous "));
        QCOMPARE(QDir(data).entryList({QStringLiteral(".quillet-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        const QString log = TestSupport::readText(AppPaths::logFile());
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log));
        // A second launch has nothing left to mend.
        QCOMPARE(runChild({QStringLiteral("launch")}), count);
        QCOMPARE(TestSupport::readText(AppPaths::logFile()).count(QStringLiteral("cut short")),
                 log.count(QStringLiteral("cut short")));
    }

    void fullDiskIsSaidPlainly()
    {
        const QString data = freshDataFolder(QStringLiteral("full-disk"));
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
        QVERIFY2(shown.startsWith(QStringLiteral("The backup could not be unpacked: cannot write "))
                     && shown.endsWith(QStringLiteral("File too large")),
                 qPrintable(shown));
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
};

QTEST_GUILESS_MAIN(TestDataSafety)
#include "tst_datasafety.moc"
