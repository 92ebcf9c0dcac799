// The real quillet executable over a history it cannot use as it finds it: a file whose rows cannot
// be read is kept aside, the user is told in a window that names the kept file (above every window
// of the launch), and the next dictation lands in the new history; a file whose search index alone
// is damaged is mended without a word, a notice showing while the mend runs; a row lost behind an
// index is told, the damaged file and the recordings kept; a history whose place is empty gets its
// mended copy back, or the user is told what was found; a newer version's file is left alone and
// told about at the first launch only.
#include "Data/Store/DamagedDatabase.h"
#include "Data/Store/SessionStore.h"
#include "support/DamagedIndexes.h"
#include "support/SpokenDictation.h"
#include "support/StatusNotifierWatcher.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <memory>
#include <utility>

Q_DECLARE_METATYPE(DamagedIndexes::Damage)

#include <SQLiteCpp/SQLiteCpp.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QString xdotool(const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(5000);
    if (exitCode)
        *exitCode = tool.exitCode();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

/// The names of the visible windows whose name matches `pattern`.
QStringList windowNames(const QString &pattern)
{
    int status = 0;
    const QString ids = xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}, &status);
    QStringList names;
    if (status != 0)
        return names;
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << xdotool({QStringLiteral("getwindowname"), id});
    return names;
}

/// The names of the X server's visible top-level windows, bottom to top. No window manager runs on
/// the test server, so they are the root window's own children, in their stacking order.
QStringList stackedWindowNames()
{
    QStringList names;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return names;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            char *name = nullptr;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
                && XFetchName(display, children[i], &name) && name)
                names << QString::fromUtf8(name);
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return names;
}

/// Whether a visible window named `name` is there that is far smaller than a main window, or, with
/// `small` false, one of a main window's size.
bool smallWindowNamed(const QString &name, bool small = true)
{
    int status = 0;
    const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QLatin1Char('^') + name + QLatin1Char('$')},
                                &status);
    if (status != 0)
        return false;
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(geometry);
        if (width.hasMatch() && (width.captured(1).toInt() < 800) == small)
            return true;
    }
    return false;
}

QByteArray fingerprint(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

/// Runs `sql` on `file`; the first column of the first row, or an empty string.
QString query(const QString &file, const char *sql);

/// Adds `count` dictations to the closed history at `file` in its log alone, as a launch that
/// stored them and died before a checkpoint leaves it.
void addToLog(const QString &file, int count)
{
    auto db = SessionStore::connectTo(file, 0, 5000);
    sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db->exec("PRAGMA wal_autocheckpoint = 0");
    db->exec(QStringLiteral("CREATE TEMP TABLE more AS SELECT * FROM sessions ORDER BY createdAt DESC LIMIT %1;"
                            "UPDATE more SET id = printf('%s-0000-4000-8000-%012d', upper(hex(randomblob(4))), rowid);"
                            "INSERT INTO sessions SELECT * FROM more;")
                 .arg(count)
                 .toStdString());
}

QString query(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QString value;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK) {
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return value;
}

} // namespace

class TestDamagedStoreProcess : public QObject
{
    Q_OBJECT
    QString m_runtime;
    QString m_data;
    qsizetype m_logStart = 0;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    StatusNotifierWatcher m_watcher;
    bool m_trayStopped = false;

    QString folder() const { return QDir(m_data).filePath(QStringLiteral("Quillet")); }
    QString database() const { return QDir(folder()).filePath(QStringLiteral("quillet.sqlite")); }
    QString log() const
    {
        return TestSupport::readText(QDir(folder()).filePath(QStringLiteral("debug.log"))).mid(m_logStart);
    }

    /// log() reads what the launches from now on write.
    void logFromHere()
    {
        m_logStart = TestSupport::readText(QDir(folder()).filePath(QStringLiteral("debug.log"))).size();
    }

    /// How many launches in log() ran the clearing of recordings without a dictation to its end.
    qsizetype sweeps() const
    {
        const QString all = log();
        return all.count(QStringLiteral("archive: no recording to remove"))
               + all.count(QRegularExpression(QStringLiteral("archive: removed \\d+ recordings without a dictation")));
    }

    /// Waits for the launch's clearing of recordings without a dictation to end; whether it removed
    /// none.
    bool sweptNone() const
    {
        return QTest::qWaitFor([this] { return sweeps() > 0; }, 15000)
               && log().contains(QStringLiteral("archive: no recording to remove"))
               && !log().contains(QStringLiteral("archive: removed"));
    }

    QString recordings() const { return QDir(folder()).filePath(QStringLiteral("Recordings")); }
    QStringList recordingNames() const
    {
        return QDir(recordings()).entryList({QStringLiteral("*.caf")}, QDir::Files, QDir::Name);
    }

    /// Starts quillet and waits until its tray item is registered: every launch step has run.
    /// Without a tray host, until its main window shows instead. `microphone` false: no sound
    /// server answers it, so onboarding shows at launch and again two seconds later.
    QProcess *start(bool trayHost = true, bool microphone = true)
    {
        if (!trayHost) {
            m_watcher.stop(); // cleanup() brings it back
            m_trayStopped = true;
        }
        QSignalSpy registered(&m_watcher, &StatusNotifierWatcher::itemRegistered);
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        if (!microphone)
            env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_runtime + QStringLiteral("/none"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(QUILLET_EXECUTABLE));
        process->waitForStarted(5000);
        m_processes.push_back(std::move(process));
        if (trayHost ? !registered.wait(15000)
                     : !QTest::qWaitFor([] { return !windowNames(QStringLiteral("^Quillet$")).isEmpty(); }, 15000))
            return nullptr;
        return m_processes.back().get();
    }

    /// Starts quillet with `arguments` and returns at once.
    QProcess *startWithoutWaiting(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(QUILLET_EXECUTABLE), arguments);
        if (!process->waitForStarted(5000))
            return nullptr;
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    /// Sets the time of every recording and of every hold in the recordings folder, as a copy of
    /// the folder or a restore does: holds `holdAge` seconds old, recordings `recordingAge`.
    bool redate(qint64 holdAge, qint64 recordingAge) const
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QFileInfo &entry : QDir(recordings()).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile file(entry.filePath());
            const qint64 age = entry.fileName().startsWith(QLatin1Char('.')) ? holdAge : recordingAge;
            if (!file.open(QIODevice::ReadWrite)
                || !file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime))
                return false;
        }
        return true;
    }

    void stopAll()
    {
        for (auto &process : m_processes) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished(2000);
        }
        m_processes.clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_runtime = QDir(TestSupport::testHome()).filePath(QStringLiteral("runtime"));
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_data = qEnvironmentVariable("XDG_DATA_HOME");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs the X server of scripts/with-test-services");
        QVERIFY2(m_watcher.start(), "needs a private session bus");
    }

    void init()
    {
        QDir(folder()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
        QFile::remove(
            QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"), QStringLiteral("Quillet"))
                .fileName());
        m_logStart = 0;
    }

    void cleanup()
    {
        stopAll();
        QTRY_VERIFY_WITH_TIMEOUT(windowNames(QStringLiteral("Damaged history|not being saved")).isEmpty(), 5000);
        if (std::exchange(m_trayStopped, false))
            QVERIFY2(m_watcher.start(), "the tray host could not come back");
    }

    // A history whose search index alone is damaged holds every dictation still: the launch
    // mends the index from them in place and says nothing, for nothing was lost.
    void aHistoryWhoseSearchIndexAloneIsDamagedIsKept()
    {
        DamagedIndexes::writeHistory(database(), 300);
        DamagedIndexes::damage(database(), DamagedIndexes::Damage::searchRecords);
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions_search WHERE sessions_search MATCH '\"qzx\"'"),
                 QString()); // the search fails

        QVERIFY(start());
        QTRY_VERIFY(log().contains(QStringLiteral("store: damaged indexes made again from the rows")));
        QTest::qWait(3000); // past the launch's message
        QCOMPARE(windowNames(QStringLiteral("Damaged history|not being saved")), QStringList());
        QVERIFY(!log().contains(QStringLiteral("app: told the user")));
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.damaged-*")}, QDir::AllEntries), QStringList());
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("300"));
        QCOMPARE(
            query(database(), "SELECT count(*) FROM sessions_search WHERE sessions_search MATCH '\"har\" AND \"bou\"'"),
            QStringLiteral("300"));
    }

    // Where no tray host runs the main window opens at launch, and without a microphone the
    // onboarding window opens at launch and again two seconds later: the message about a kept
    // history must not open under any of them.
    void theMessageIsAboveEveryLaunchWindow_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<int>("launchWindows");
        QTest::newRow("main window") << true << 1;
        QTest::newRow("main window and onboarding") << false << 2;
    }

    void theMessageIsAboveEveryLaunchWindow()
    {
        QFETCH(bool, microphone);
        QFETCH(int, launchWindows);
        {
            QFile f(database());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("These are my notes, not a database.\n").repeated(300));
        }
        QVERIFY(start(false, microphone));
        QTRY_VERIFY_WITH_TIMEOUT(!windowNames(QStringLiteral("^Damaged history kept as ")).isEmpty(), 10000);
        QTest::qWait(500); // whatever the launch shows next would show now
        const QStringList stack = stackedWindowNames();
        const qsizetype message = stack.indexOf(QRegularExpression(QStringLiteral("Damaged history kept as .*")));
        QVERIFY2(stack.count(QStringLiteral("Quillet")) == launchWindows && message > stack.lastIndexOf("Quillet"),
                 qPrintable(stack.join(QStringLiteral(" | "))));
    }

    // A row gone from the table while the date index still lists it: the newest, which the open
    // meets, or one in the middle, which only the whole check after the open finds (no recording is
    // removed that launch) and the next launch mends. The user is told, and the damaged file and
    // every recording stay.
    void aRowLostBehindAnIndexIsToldAndItsRecordingKept_data()
    {
        QTest::addColumn<DamagedIndexes::Damage>("damage");
        QTest::newRow("the newest") << DamagedIndexes::Damage::newestRowLost;
        QTest::newRow("in the middle") << DamagedIndexes::Damage::middleRowLost;
    }

    void aRowLostBehindAnIndexIsToldAndItsRecordingKept()
    {
        QFETCH(DamagedIndexes::Damage, damage);
        DamagedIndexes::writeHistory(database(), 300);
        const QStringList ids = DamagedIndexes::ids(database());
        DamagedIndexes::writeRecordings(recordings(), ids, 3600);
        DamagedIndexes::damage(database(), damage);
        const QByteArray damaged = fingerprint(database());
        const QString told = QStringLiteral("^1 dictation could not be read$");

        if (damage == DamagedIndexes::Damage::middleRowLost) {
            QVERIFY(start());
            QTRY_VERIFY(log().contains(
                QStringLiteral("archive: recordings without a dictation left, the history did not check whole")));
            QTest::qWait(2500); // past the launch's message
            QCOMPARE(windowNames(told), QStringList());
            QCOMPARE(recordingNames().size(), 300);
            stopAll();
            logFromHere();
        }
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(windowNames(told).size(), 1, 10000);
        QTRY_VERIFY(log().contains(QStringLiteral("archive: recordings without a dictation left, the folder also "
                                                  "holds those of the history kept as ")));
        QVERIFY(sweptNone());
        QCOMPARE(recordingNames().size(), 300);
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("299"));
        // The kept file, beside it its log and shared memory where the damaged file had them.
        const QStringList kept = QDir(folder()).entryList({QStringLiteral("quillet.sqlite.damaged-*Z")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fingerprint(QDir(folder()).filePath(kept.constFirst())), damaged);

        // The folder copied or restored, which keeps no file times: the hold now older than the
        // recordings it holds. The lost dictation's recording stays all the same.
        stopAll();
        QVERIFY(redate(2 * 3600, 3600));
        logFromHere();
        QVERIFY(start());
        QTRY_VERIFY(log().contains(QStringLiteral("archive: recordings without a dictation left, the folder also "
                                                  "holds those of the history kept as ")));
        QVERIFY(sweptNone());
        QCOMPARE(recordingNames().size(), 300);
    }

    // A launch that starts a new history removes none of the recordings already there, whatever
    // it starts from: no file, a file of 0 bytes (a death between making it and holding them, or
    // another tool), a file without the tables. A hold the recordings folder cannot take waits
    // beside the history, keeps them all the same, and goes in at a later launch; so does one for
    // a recordings folder that cannot be listed (a link to a disk not mounted), which holds all of
    // it until a launch can list it.
    void aNewHistoryTakesNoRecordingForItsOwn_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("recordingsFolder");
        QTest::addColumn<QString>("told"); // the message's title
        const QString unread = QStringLiteral("Dictation history could not be read");
        const QString notFound = QStringLiteral("Dictation history not found");
        QTest::newRow("a file of 0 bytes") << QStringLiteral("empty") << QString() << unread;
        QTest::newRow("a file without the tables") << QStringLiteral("no tables") << QString() << unread;
        QTest::newRow("no file") << QStringLiteral("none") << QString() << notFound;
        QTest::newRow("no file, the folder refusing the hold")
            << QStringLiteral("none") << QStringLiteral("refuses") << notFound;
        QTest::newRow("no file, the recordings on a disk not mounted")
            << QStringLiteral("none") << QStringLiteral("away") << notFound;
    }

    void aNewHistoryTakesNoRecordingForItsOwn()
    {
        QFETCH(QString, history);
        QFETCH(QString, recordingsFolder);
        QFETCH(QString, told);
        const bool folderRefusesTheHold = recordingsFolder == QLatin1String("refuses");
        QStringList ids;
        for (int i = 0; i < 50; ++i)
            ids << QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        DamagedIndexes::writeRecordings(recordings(), ids, 3600);
        const QString disk = QDir(m_runtime).filePath(QStringLiteral("disk"));
        if (recordingsFolder == QLatin1String("away")) {
            QDir(disk).removeRecursively();
            QDir(disk + QStringLiteral("-unmounted")).removeRecursively();
            QVERIFY(QDir().rename(recordings(), disk));
            QVERIFY(QFile::link(disk, recordings()));
            QVERIFY(QDir().rename(disk, disk + QStringLiteral("-unmounted")));
        }
        if (history == QLatin1String("empty")) {
            QVERIFY(QFile(database()).open(QIODevice::WriteOnly));
        } else if (history == QLatin1String("no tables")) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(database()).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE t (x); DROP TABLE t;", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Something in the hold's place for each second of the next minutes: the folder takes none.
        QStringList blockers;
        if (folderRefusesTheHold) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (int second = 0; second < 180; ++second) {
                blockers << QDir(recordings())
                                .filePath(QStringLiteral(".recordings-of.an-earlier-history-")
                                          + now.addSecs(second).toString(QStringLiteral("yyyy-MM-ddTHHmmss"))
                                          + QLatin1Char('Z'));
                QVERIFY(QDir().mkpath(blockers.constLast()));
            }
        }

        QVERIFY(start());
        // Told once that the history was lost and a new one started, with how many recordings
        // are kept where, which no page shows.
        QTRY_COMPARE_WITH_TIMEOUT(windowNames(QLatin1Char('^') + told + QLatin1Char('$')).size(), 1, 10000);
        QVERIFY(log().contains(recordingsFolder == QLatin1String("away")
                                   ? QStringLiteral("store: the recordings in %1 are left").arg(recordings())
                                   : QStringLiteral("store: the 50 recordings in %1 are left").arg(recordings())));
        QTRY_VERIFY(log().contains(QStringLiteral("archive: recordings without a dictation left, ")));
        if (recordingsFolder == QLatin1String("away")) // nothing is swept before the folder can be listed
            QVERIFY(log().contains(QStringLiteral("which of them another history holds is not known yet")));
        else
            QVERIFY(sweptNone());
        const QStringList waiting =
            QDir(folder()).entryList({QStringLiteral("quillet.sqlite.recordings-of.*")}, QDir::Files);
        QCOMPARE(waiting.size(), recordingsFolder.isEmpty() ? 0 : 1);

        stopAll();
        for (const QString &blocker : std::as_const(blockers))
            QVERIFY(QDir().rmdir(blocker));
        if (recordingsFolder == QLatin1String("away"))
            QVERIFY(QDir().rename(disk + QStringLiteral("-unmounted"), disk));
        QCOMPARE(recordingNames().size(), 50);
        logFromHere();
        QVERIFY(start());
        QTRY_VERIFY(log().contains(QStringLiteral("archive: recordings without a dictation left, the folder also "
                                                  "holds those of an earlier history")));
        QVERIFY(sweptNone());
        QCOMPARE(recordingNames().size(), 50);
        QTest::qWait(3000); // past the launch's message
        QCOMPARE(windowNames(QStringLiteral("^Dictation history")), QStringList());
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("quillet.sqlite.recordings-of.*")}, QDir::Files),
                 QStringList());
        QCOMPARE(QDir(recordings())
                     .entryList({QStringLiteral(".recordings-of.an-earlier-history-*")}, QDir::Files | QDir::Hidden)
                     .size(),
                 1);
    }

    // A first launch in a home with nothing in it says nothing about a history.
    void aNewHomeStartsWithoutAWord()
    {
        QVERIFY(start());
        QTest::qWait(3000); // past the launch's message
        QCOMPARE(windowNames(QStringLiteral("^Dictation history|Damaged history")), QStringList());
        QVERIFY(!log().contains(QStringLiteral("app: told the user")));
    }

    // A keep cut short between giving the history its kept name and a new file taking the
    // history's place: the history is still the kept file, its log gone from beside it, the kept
    // name's still there. The launch never writes through either name: the history gets its log
    // back and its rows go into a copy of its own, or, where the keep had already taken the
    // recordings with it, the keep is finished and said. The kept file and its log stay byte for
    // byte as they were, and the next launch has nothing left to do.
    void aKeepCutShortIsFinishedWithoutWritingTheKeptFile_data()
    {
        QTest::addColumn<bool>("recordingsMoved");
        QTest::newRow("the rows go into a copy") << false;
        QTest::newRow("the recordings gone with the kept file") << true;
    }

    void aKeepCutShortIsFinishedWithoutWritingTheKeptFile()
    {
        QFETCH(bool, recordingsMoved);
        DamagedIndexes::writeHistory(database(), 300);
        const QStringList ids = DamagedIndexes::ids(database());
        addToLog(database(), 5);
        const QString wal = database() + QStringLiteral("-wal");
        QVERIFY(QFileInfo(wal).size() > 0);
        const QString tag = QStringLiteral(".damaged-2026-12-13T201500Z");
        const QString kept = database() + tag;
        QCOMPARE(::link(QFile::encodeName(database()).constData(), QFile::encodeName(kept).constData()), 0);
        QCOMPARE(
            ::link(QFile::encodeName(wal).constData(), QFile::encodeName(kept + QStringLiteral("-wal")).constData()),
            0);
        QVERIFY(QFile::remove(wal));
        QFile::remove(database() + QStringLiteral("-shm"));
        if (recordingsMoved) {
            DamagedIndexes::writeRecordings(recordings(), ids, 3600);
            QVERIFY(QDir().rename(recordings(), recordings() + tag));
        }
        const QByteArray keptBefore = fingerprint(kept);
        const QByteArray keptLogBefore = fingerprint(kept + QStringLiteral("-wal"));

        QVERIFY(start());
        if (recordingsMoved) {
            QTRY_COMPARE_WITH_TIMEOUT(
                windowNames(QLatin1String("^Damaged history kept as quillet.sqlite") + tag).size(), 1, 10000);
            QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("0"));
            QCOMPARE(QDir(recordings() + tag).entryList({QStringLiteral("*.caf")}, QDir::Files).size(), 300);
        } else {
            QTRY_VERIFY(log().contains(QStringLiteral("store: the rows that read copied into a new file")));
            QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("305"));
        }
        QCOMPARE(DamagedDatabase::keptNameOf(database()), QString()); // a file of its own
        QCOMPARE(fingerprint(kept), keptBefore);
        QCOMPARE(fingerprint(kept + QStringLiteral("-wal")), keptLogBefore);
        stopAll();
        QCOMPARE(fingerprint(kept), keptBefore);
        QCOMPARE(fingerprint(kept + QStringLiteral("-wal")), keptLogBefore);
        // Read with its log, the kept file holds all it held, whole: read from a copy, which the
        // read may change.
        const QString copy = QDir(m_runtime).filePath(QStringLiteral("kept-copy.sqlite"));
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(copy + suffix);
            QVERIFY(QFile::copy(kept + suffix, copy + suffix));
        }
        QCOMPARE(query(copy, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(query(copy, "SELECT count(*) FROM sessions"), QStringLiteral("305"));

        logFromHere();
        QVERIFY(start());
        QTRY_VERIFY(log().contains(QStringLiteral("archive: ")));
        QTest::qWait(3000); // past the launch's message
        QCOMPARE(windowNames(QStringLiteral("^Damaged history|could not be")), QStringList());
        for (const char *again : {"kept as", "damage", "copied into a new file", "mend"})
            QVERIFY2(!log().contains(QLatin1String(again)), qPrintable(log()));
        QCOMPARE(fingerprint(kept), keptBefore);
        QCOMPARE(fingerprint(kept + QStringLiteral("-wal")), keptLogBefore);
    }

    // Where the lock against other copies cannot be taken at all (here a folder in the lock
    // file's place; on a network home, a lock the file system refuses), the history is opened all
    // the same, but nothing that only the one copy with it may do is done: no recording is
    // cleared, and a damaged history is left as it is, told, rather than renamed.
    void aHistoryThatCannotBeLockedIsNeitherRenamedNorSwept_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("a whole history") << false;
        QTest::newRow("a damaged history") << true;
    }

    void aHistoryThatCannotBeLockedIsNeitherRenamedNorSwept()
    {
        QFETCH(bool, damaged);
        QVERIFY(QDir().mkpath(QDir(folder()).filePath(QStringLiteral("quillet.lock"))));
        DamagedIndexes::writeHistory(database(), 20);
        QStringList ids = DamagedIndexes::ids(database());
        ids << QStringLiteral("0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F60"); // no dictation has it
        DamagedIndexes::writeRecordings(recordings(), ids, 3600);
        if (damaged)
            DamagedIndexes::damage(database(), DamagedIndexes::Damage::newestRowLost);
        const QByteArray before = fingerprint(database());

        QVERIFY(start());
        QTRY_VERIFY(log().contains(QStringLiteral("store: cannot lock the history against another copy of Quillet")));
        if (damaged) {
            QTRY_COMPARE_WITH_TIMEOUT(windowNames(QStringLiteral("^The dictation history could not be mended$")).size(),
                                      1, 10000);
            QCOMPARE(fingerprint(database()), before);
            QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.damaged-*"), QStringLiteral("*.mending*")},
                                              QDir::AllEntries),
                     QStringList());
        } else {
            QTRY_VERIFY(log().contains(QStringLiteral("archive: recordings without a dictation left, the history is "
                                                      "not locked against other copies of Quillet")));
            QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("20"));
        }
        QCOMPARE(recordingNames().size(), 21);
    }

    // Pages that no table uses survive the indexes made again: the launch after the whole check
    // found them mends the history through a copy of its rows, and no launch after it mends again.
    void aMendIsNotRepeated()
    {
        DamagedIndexes::writeHistory(database(), 300);
        DamagedIndexes::writeRecordings(recordings(), DamagedIndexes::ids(database()), 3600);
        DamagedIndexes::damage(database(), DamagedIndexes::Damage::pageNeverUsed);
        for (int launch = 0; launch < 3; ++launch) {
            QVERIFY(start());
            // The whole check, then the clearing of recordings where it found the history whole.
            QTRY_COMPARE_WITH_TIMEOUT(log().count(QStringLiteral("did not check whole")) + sweeps(), launch + 1, 15000);
            stopAll();
        }
        const QString all = log();
        QVERIFY2(QRegularExpression(QStringLiteral("store: damage met, the whole check found 1 problem: Page \\d+ is "
                                                   "never used;"))
                     .match(all)
                     .hasMatch(),
                 qPrintable(all));
        QCOMPARE(all.count(QStringLiteral("store: damage was found in the history, mending it")), 1);
        QCOMPARE(all.count(QStringLiteral("store: the rows that read copied into a new file")), 1);
        QCOMPARE(all.count(QStringLiteral("did not check whole")), 1);
        QCOMPARE(query(database(), "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("300"));
        QCOMPARE(recordingNames().size(), 300);
    }

    // The message about a kept file shows two seconds into the launch. A quit before it (a logout,
    // a kill) leaves it to the next launch, which finds a sound history; once shown, it is not
    // shown again.
    void aMessageOutlivesAQuitBeforeItShows()
    {
        DamagedIndexes::writeHistory(database(), 300);
        DamagedIndexes::writeRecordings(recordings(), DamagedIndexes::ids(database()), 3600);
        DamagedIndexes::damage(database(), DamagedIndexes::Damage::newestRowLost);
        const QString told = QStringLiteral("^1 dictation could not be read$");

        QProcess *quillet = startWithoutWaiting();
        QVERIFY(quillet);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("store: the rows that read copied into a new file")),
                                 20000);
        quillet->terminate();
        // The event loop runs meanwhile: the program asks this test's tray host whether it is there.
        QTRY_COMPARE_WITH_TIMEOUT(quillet->state(), QProcess::NotRunning, 15000);
        QVERIFY(!log().contains(QStringLiteral("app: told the user")));
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("299"));

        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(windowNames(told).size(), 1, 10000);
        stopAll();
        logFromHere();
        QVERIFY(start());
        QTest::qWait(3000); // past the launch's message
        QCOMPARE(windowNames(told), QStringList());
        QVERIFY(!log().contains(QStringLiteral("app: told the user")));
    }

    // Another copy has the history, or is finishing a restore (here a program that holds its
    // lock): a launch waits for it, however long that takes, answering other starts meanwhile, until
    // the user quits it, which ends the wait at the first asking and opens nothing.
    void aWaitForAnotherCopyEndsAtAQuit_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("waiting");
        QTest::newRow("the history") << QString()
                                     << QStringLiteral("store: another copy of Quillet has the history open, waiting "
                                                       "for it to close");
        QTest::newRow("a restore") << QStringLiteral(".quillet-restore-staged-r1")
                                   << QStringLiteral("app: waiting for a restore that another copy of Quillet is "
                                                     "finishing");
    }

    void aWaitForAnotherCopyEndsAtAQuit()
    {
        QFETCH(QString, held);
        QFETCH(QString, waiting);
        QString lock = folder();
        if (!held.isEmpty()) {
            lock = QDir(folder()).filePath(held + QStringLiteral("/.held"));
            QVERIFY(QDir(folder()).mkpath(held));
            QVERIFY(QFile(lock).open(QIODevice::WriteOnly));
        }
        QProcess holder;
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("--exclusive"), lock, QStringLiteral("sleep"), QStringLiteral("120")});
        QVERIFY(holder.waitForStarted(5000));
        QTRY_VERIFY(
            QProcess::execute(QStringLiteral("flock"), {QStringLiteral("--nonblock"), lock, QStringLiteral("true")})
            != 0);
        QProcess *quillet = startWithoutWaiting();
        QVERIFY(quillet);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(waiting), 15000);
        QTest::qWait(1000);
        // Another start is answered meanwhile: handed to the waiting copy, it ends.
        QProcess *again = startWithoutWaiting();
        QVERIFY(again);
        QTRY_COMPARE_WITH_TIMEOUT(again->state(), QProcess::NotRunning, 15000);
        QCOMPARE(again->exitCode(), 0);
        QCOMPARE(quillet->state(), QProcess::Running);
        quillet->terminate();
        // The event loop runs meanwhile: the program asks this test's tray host whether it is there.
        QTRY_COMPARE_WITH_TIMEOUT(quillet->state(), QProcess::NotRunning, 15000);
        QCOMPARE(quillet->exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFile::exists(database()));
        holder.kill();
        holder.waitForFinished(5000);
    }

    // A second start while the first copy mends a long history, the first held up (a slow disk, a
    // loaded machine) well past the usual wait for an answer: the same build hands its start to
    // the first, which shows its window once up; a relaunch asks the first to quit and opens the
    // history only once the first has let go of it. Either way one copy mends, once.
    void aSecondStartDuringALongMendWaits_data()
    {
        QTest::addColumn<bool>("relaunch");
        QTest::newRow("the same build started again") << false;
        QTest::newRow("a relaunch") << true;
    }

    void aSecondStartDuringALongMendWaits()
    {
        QFETCH(bool, relaunch);
        DamagedIndexes::writeHistory(database(), 100000);
        DamagedIndexes::damage(database(), DamagedIndexes::Damage::searchRecords);
        QSignalSpy registered(&m_watcher, &StatusNotifierWatcher::itemRegistered);
        QProcess *first = startWithoutWaiting();
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("store: open failed, ")), 30000);
        QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);
        QProcess *second = startWithoutWaiting(relaunch ? QStringList{QStringLiteral("--relaunch")} : QStringList());
        QVERIFY(second);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("app: another Quillet is starting, waiting for it to "
                                                               "answer")),
                                 15000);
        QTest::qWait(5000); // held up well past the usual answer
        QCOMPARE(second->state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(first->processId()), SIGCONT), 0);

        // The event loop runs while the copies finish: they ask this test's tray host whether it is
        // there.
        if (relaunch) {
            QTRY_COMPARE_WITH_TIMEOUT(first->state(), QProcess::NotRunning, 60000);
            QCOMPARE(first->exitCode(), 0);
            QVERIFY(registered.wait(30000));
            QCOMPARE(second->state(), QProcess::Running);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 60000);
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QCOMPARE(second->exitCode(), 0);
            // The first shows its main window once up, as the second start asked.
            QTRY_VERIFY_WITH_TIMEOUT(smallWindowNamed(QStringLiteral("Quillet"), false), 30000);
            QCOMPARE(first->state(), QProcess::Running);
        }
        const QString all = log();
        QCOMPARE(all.count(QStringLiteral("store: damaged indexes made again from the rows")), 1);
        QVERIFY2(!all.contains(QStringLiteral("could not be mended")), qPrintable(all));
        QCOMPARE(all.contains(QStringLiteral("store: another copy of Quillet has the history open")), relaunch);
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("100000"));
    }

    // No history where one belongs. A complete mended copy beside it (a launch that swapped by two
    // renames died between them) takes its place; a kept file alone is told about; nothing at all
    // is a new history. In every case, no recording goes.
    void aLaunchWithoutItsHistoryLosesNothing_data()
    {
        QTest::addColumn<bool>("mendedCopy");
        QTest::addColumn<bool>("keptFile");
        QTest::addColumn<int>("rows");
        QTest::newRow("a mended copy and a kept file") << true << true << 20;
        QTest::newRow("a kept file alone") << false << true << 0;
        QTest::newRow("nothing, the file moved away") << false << false << 0;
    }

    void aLaunchWithoutItsHistoryLosesNothing()
    {
        QFETCH(bool, mendedCopy);
        QFETCH(bool, keptFile);
        QFETCH(int, rows);
        const QString staged = QDir(m_runtime).filePath(QStringLiteral("staged.sqlite"));
        QFile::remove(staged);
        DamagedIndexes::writeHistory(staged, 20);
        DamagedIndexes::writeRecordings(recordings(), DamagedIndexes::ids(staged), 3600);
        if (mendedCopy)
            QVERIFY(QFile::copy(staged, database() + QStringLiteral(".mending")));
        if (keptFile)
            QVERIFY(QFile::copy(staged, database() + QStringLiteral(".damaged-2026-12-13T201500Z")));

        QVERIFY(start());
        QTest::qWait(3000); // past the launch's message
        QCOMPARE(windowNames(QStringLiteral("^Dictation history not found$")).size(), mendedCopy ? 0 : 1);
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QString::number(rows));
        QVERIFY(sweptNone());
        QCOMPARE(recordingNames().size(), 20);
        if (mendedCopy)
            QVERIFY(
                log().contains(QStringLiteral("store: put in its place the mended copy of a mend that was cut short")));
        else
            QVERIFY(log().contains(QStringLiteral("are left as an earlier history's")));
        QVERIFY(!QFile::exists(database() + QStringLiteral(".mending")));
    }

    // A mend of a long history takes seconds before any window of the launch can open: a notice
    // says so from its start.
    void aLongMendShowsFromItsStart()
    {
        DamagedIndexes::writeHistory(database(), 100000);
        DamagedIndexes::damage(database(), DamagedIndexes::Damage::searchRecords);
        QSignalSpy registered(&m_watcher, &StatusNotifierWatcher::itemRegistered);
        QProcess *quillet = startWithoutWaiting();
        QVERIFY(quillet);
        const QString mended = QStringLiteral("store: damaged indexes made again from the rows");
        bool shownWhileMending = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (log().contains(mended))
                    return true;
                shownWhileMending = shownWhileMending || smallWindowNamed(QStringLiteral("Quillet"));
                return false;
            },
            30000));
        QVERIFY2(shownWhileMending, qPrintable(log()));
        QVERIFY(registered.wait(15000));
        QTRY_VERIFY_WITH_TIMEOUT(!smallWindowNamed(QStringLiteral("Quillet")), 5000); // gone once Quillet is up
    }

    // A mend that a full disk stops leaves the history where it is, unchanged, and says so; with
    // room again, the next launch mends it. So does an open of an intact history on a disk so full
    // that SQLite cannot make its shared memory (an I/O error, not "full"). The disk is a small
    // file system of its own (tmpfs) mounted for the program alone, which needs the right to
    // mount: root, or an ordinary user where the system lets one make a namespace of one's own.
    // Where that cannot be done, the test says so and skips.
    void aFullDiskLeavesTheHistoryWhereItIs_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("leftFree");
        QTest::addColumn<QString>("title");
        QTest::newRow("a mend") << true << 262144 << QStringLiteral("The dictation history could not be mended");
        QTest::newRow("an open") << false << 0 << QStringLiteral("The dictation history could not be opened");
    }

    void aFullDiskLeavesTheHistoryWhereItIs()
    {
        QFETCH(bool, damaged);
        QFETCH(int, leftFree);
        QFETCH(QString, title);
        const QString mounted = QStringLiteral("small-disk-mounted");
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("needs unshare(1) to mount a small disk for the program");
        const QString disk = QDir(m_runtime).filePath(QStringLiteral("small-disk"));
        QDir(disk).removeRecursively();
        QVERIFY(QDir().mkpath(disk));
        const QString staged = QDir(m_runtime).filePath(QStringLiteral("staged.sqlite"));
        QFile::remove(staged);
        DamagedIndexes::writeHistory(staged, damaged ? 20000 : 300);
        if (damaged)
            DamagedIndexes::damage(staged, DamagedIndexes::Damage::searchRecords);
        const QString before = QString::fromLatin1(fingerprint(staged).toHex());

        // Two launches over the history on the small disk, `leftFree` bytes left for the first:
        // 256 KB, which a mend of its search index needs far more than, or none at all; what each
        // left, and the log.
        const QString script =
            QStringLiteral(
                "mount -t tmpfs -o size=64m tmpfs \"$1\" && echo %1 && mkdir \"$1/Quillet\" && "
                "cp \"$2\" \"$1/Quillet/quillet.sqlite\" && "
                "fallocate -l $(( $(df --output=avail -B1 \"$1\" | tail -n 1) - %2 )) \"$1/filler\" && "
                "for run in 1 2; do \"$3\" & echo started $!; wait $!; "
                "sha256sum \"$1/Quillet/quillet.sqlite\" | cut -d ' ' -f 1; ls \"$1/Quillet\" | tr '\\n' ' '; echo; "
                "rm -f \"$1/filler\"; done; cat \"$1/Quillet/debug.log\"")
                .arg(mounted)
                .arg(leftFree);
        QStringList unshare;
        if (::geteuid() != 0) // root of a namespace of its own, which may mount there
            unshare << QStringLiteral("--user") << QStringLiteral("--map-root-user");
        unshare << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
                << QStringLiteral("sh") << QStringLiteral("-c") << script << QStringLiteral("sh") << disk << staged
                << QStringLiteral(QUILLET_EXECUTABLE);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("XDG_DATA_HOME"), disk);
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("unshare"), unshare);
        const auto nextLine = [&child](int timeoutMs) {
            QDeadlineTimer deadline(timeoutMs);
            while (!child.canReadLine() && !deadline.hasExpired() && child.state() != QProcess::NotRunning)
                child.waitForReadyRead(100);
            return QString::fromUtf8(child.readLine()).trimmed();
        };
        const auto stop = [](const QString &started) {
            const qint64 pid = started.section(QLatin1Char(' '), 1).toLongLong();
            return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0;
        };
        // A copy left running by a failure would answer the next test's starts.
        QString started;
        const auto leftRunning = qScopeGuard([&started] {
            const qint64 pid = started.section(QLatin1Char(' '), 1).toLongLong();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        });
        // Only the child's own word tells that the disk was made; anything else after it is Quillet's.
        if (const QString first = nextLine(30000); first != mounted) {
            child.waitForFinished(5000);
            const QString error = QString::fromUtf8(child.readAllStandardError()).trimmed();
            QSKIP(qPrintable(QStringLiteral("cannot mount a small disk here: ")
                             + (error.isEmpty() ? QStringLiteral("no reason given") : error)));
        }

        started = nextLine(60000);
        QVERIFY2(started.startsWith(QLatin1String("started ")), qPrintable(started));
        QTRY_COMPARE_WITH_TIMEOUT(windowNames(QLatin1Char('^') + title + QLatin1Char('$')).size(), 1, 40000);
        QSignalSpy secondUp(&m_watcher, &StatusNotifierWatcher::itemRegistered); // the first's item is there
        QVERIFY(stop(started));
        QCOMPARE(nextLine(20000), before);
        // Nothing kept aside, nothing half-made beside it (the main window, where one opens, may
        // have made the recordings folder; an open whose shared memory could not be made may
        // leave the empty files SQLite made for it).
        const QStringList left = nextLine(5000).split(QLatin1Char(' '));
        const QString halfMade =
            damaged ? QStringLiteral("\\.damaged-|\\.mending|-wal|-shm") : QStringLiteral("\\.damaged-|\\.mending");
        QVERIFY2(left.contains(QStringLiteral("quillet.sqlite")) && left.filter(QRegularExpression(halfMade)).isEmpty(),
                 qPrintable(left.join(QLatin1Char(' '))));

        started = nextLine(20000);
        QVERIFY2(started.startsWith(QLatin1String("started ")), qPrintable(started));
        // Up: its tray item registered, or, where the program in a namespace of its own cannot
        // reach the session bus, its main window shown instead; or the message.
        QTRY_VERIFY_WITH_TIMEOUT(
            secondUp.count() > 0 || !windowNames(QStringLiteral("^Quillet$")).isEmpty()
                || !windowNames(QStringLiteral("could not be mended|could not be opened")).isEmpty(),
            40000);
        QTest::qWait(3000); // past the launch's message
        QCOMPARE(windowNames(QStringLiteral("could not be mended|could not be opened")), QStringList());
        QVERIFY(stop(started));
        const QString after = nextLine(20000);
        if (damaged)
            QVERIFY(after != before);
        nextLine(5000);
        QVERIFY(child.waitForFinished(20000));
        const QString log = QString::fromUtf8(child.readAllStandardOutput());
        if (damaged) {
            QVERIFY2(log.contains(QStringLiteral("store: the damaged history could not be mended, it stays as it is: "
                                                 "the disk is full")),
                     qPrintable(log));
            QVERIFY2(log.contains(QStringLiteral("store: damaged indexes made again from the rows")), qPrintable(log));
        } else {
            // The first launch could not write its log; the second opened the history as it was.
            QVERIFY2(!log.contains(QStringLiteral("store: open failed")), qPrintable(log));
        }
    }

    void aDamagedHistoryIsKeptAsideAndTheNextDictationIsStored()
    {
        const QByteArray garbage = QByteArray("These are my notes, not a database.\n").repeated(300);
        {
            QFile f(database());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        QVERIFY(start());

        // The message names the kept file; the file holds what the damaged one held.
        QStringList told;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(told = windowNames(QStringLiteral("^Damaged history kept as "))).isEmpty(); }, 10000));
        QCOMPARE(told.size(), 1);
        const QString keptName = told[0].mid(QStringLiteral("Damaged history kept as ").size());
        QVERIFY2(keptName.startsWith(QLatin1String("quillet.sqlite.damaged-")), qPrintable(told[0]));
        const QStringList kept = QDir(folder()).entryList({QStringLiteral("quillet.sqlite.damaged-*")}, QDir::Files);
        QCOMPARE(kept, QStringList{keptName});
        QCOMPARE(fingerprint(QDir(folder()).filePath(keptName)),
                 QCryptographicHash::hash(garbage, QCryptographicHash::Sha256));
        QVERIFY(log().contains(QStringLiteral("store: damaged database kept as ")));

        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(QStringLiteral("the dictation part needs the test microphone: ") + why));
        QVERIFY(SpokenDictation::modelLoaded([this] { return log(); }));
        QVERIFY(SpokenDictation::sayGoForward([this] { return log(); }));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("store: session saved, ")), 20000);
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("1"));
    }

    void aNewerVersionsHistoryIsLeftAloneAndToldAboutOnce()
    {
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(database()).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db,
                                  "CREATE TABLE quillet_migrations (name TEXT PRIMARY KEY NOT NULL);"
                                  "INSERT INTO quillet_migrations VALUES ('v1'), ('v99-from-the-future');",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        const QByteArray before = fingerprint(database());

        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(windowNames(QStringLiteral("^Dictations are not being saved$")).size(), 1, 10000);
        stopAll();

        // The next launch over the same file says nothing more.
        logFromHere();
        QVERIFY(start());
        QVERIFY(log().contains(QStringLiteral("newer version of Quillet")));
        QTest::qWait(3000); // past the launch's message
        QCOMPARE(windowNames(QStringLiteral("^Dictations are not being saved$")), QStringList());
        QVERIFY(!log().contains(QStringLiteral("app: told the user")));
        stopAll();

        QCOMPARE(fingerprint(database()), before);
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.damaged-*")}, QDir::AllEntries), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDamagedStoreProcess)
#include "tst_damagedstore_process.moc"
