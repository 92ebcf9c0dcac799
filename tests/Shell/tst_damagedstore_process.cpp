// The real quillet executable over a database file it cannot use: a damaged file is kept aside,
// the user is told in a window that names the kept file (above the main window, where one opens),
// and the next dictation lands in the new history; a file whose search index alone is damaged is
// mended without a word; a newer version's file is left alone and told about at the first launch
// only.
#include "support/DamagedIndexes.h"
#include "support/SpokenDictation.h"
#include "support/StatusNotifierWatcher.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

#include <X11/Xlib.h>
#include <sqlite3.h>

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

QByteArray fingerprint(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

/// Runs `sql` on `file`; the first column of the first row, or an empty string.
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

    /// Starts quillet and waits until its tray item is registered: every launch step has run.
    /// Without a tray host, until its main window shows instead.
    QProcess *start(bool trayHost = true)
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
        QTest::qWait(1500);
        QCOMPARE(windowNames(QStringLiteral("Damaged history|not being saved")), QStringList());
        QVERIFY(!log().contains(QStringLiteral("app: told the user")));
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.damaged-*")}, QDir::AllEntries), QStringList());
        QCOMPARE(query(database(), "SELECT count(*) FROM sessions"), QStringLiteral("300"));
        QCOMPARE(
            query(database(), "SELECT count(*) FROM sessions_search WHERE sessions_search MATCH '\"har\" AND \"bou\"'"),
            QStringLiteral("300"));
    }

    // Where no tray host runs the main window opens at launch: the message about a kept history
    // must not open under it.
    void theMessageIsAboveTheMainWindow()
    {
        {
            QFile f(database());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("These are my notes, not a database.\n").repeated(300));
        }
        QVERIFY(start(false));
        QTRY_VERIFY_WITH_TIMEOUT(!windowNames(QStringLiteral("^Damaged history kept as ")).isEmpty(), 10000);
        const QStringList stack = stackedWindowNames();
        const qsizetype main = stack.indexOf(QStringLiteral("Quillet"));
        const qsizetype message = stack.indexOf(QRegularExpression(QStringLiteral("Damaged history kept as .*")));
        QVERIFY2(main >= 0 && message > main, qPrintable(stack.join(QStringLiteral(" | "))));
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
        m_logStart = TestSupport::readText(QDir(folder()).filePath(QStringLiteral("debug.log"))).size();
        QVERIFY(start());
        QVERIFY(log().contains(QStringLiteral("newer version of Quillet")));
        QTest::qWait(1000);
        QCOMPARE(windowNames(QStringLiteral("^Dictations are not being saved$")), QStringList());
        QVERIFY(!log().contains(QStringLiteral("app: told the user")));
        stopAll();

        QCOMPARE(fingerprint(database()), before);
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.damaged-*")}, QDir::AllEntries), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDamagedStoreProcess)
#include "tst_damagedstore_process.moc"
