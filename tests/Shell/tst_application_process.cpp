// The real quillet executable under the X server: single running copy, reopen, take-over, the
// tray item's menu reached over D-Bus the way a desktop's tray host reaches it, and the main window
// opened at launch where no tray host runs.
#include "support/StatusNotifierWatcher.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QString executable()
{
    return QStringLiteral(QUILLET_EXECUTABLE);
}

} // namespace

class TestApplicationProcess : public QObject
{
    Q_OBJECT
private:
    QString m_runtime;
    QString m_data;
    qsizetype m_logStart = 0; ///< what the log held when the current test began
    std::vector<std::unique_ptr<QProcess>> m_processes;
    StatusNotifierWatcher m_watcher;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        return env;
    }

    QProcess *start(const QString &program, const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        process->waitForStarted(5000);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    QString socketPath() const { return QDir(m_runtime).filePath(QStringLiteral("quillet-instance")); }

    bool waitForListening() const
    {
        return QTest::qWaitFor([this] { return QFile::exists(socketPath()); }, 10000);
    }

    static bool windowVisible() { return windowNamed(QStringLiteral("^Quillet$")); }

    static bool windowNamed(const QString &pattern)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
        search.waitForFinished(5000);
        return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
    }

    QString wholeLog() const
    {
        return TestSupport::readText(QDir(m_data).filePath(QStringLiteral("Quillet/debug.log")));
    }
    // The log of the current test only: the folder outlives a test (and a repeated run).
    QString log() const { return wholeLog().mid(m_logStart); }

    QSettings userSettings() const
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"),
                         QStringLiteral("Quillet"));
    }

    /// Starts the first copy and waits until it answers other starts and its tray item registered.
    QProcess *startFirst()
    {
        QSignalSpy registered(&m_watcher, &StatusNotifierWatcher::itemRegistered);
        QProcess *first = start(executable());
        if (!waitForListening())
            return nullptr;
        registered.wait(5000);
        return first;
    }

    static void stop(QProcess *process)
    {
        if (process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(2000);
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

    void init() { m_logStart = wholeLog().size(); }

    void cleanup()
    {
        for (auto &process : m_processes)
            stop(process.get());
        m_processes.clear();
        QFile::remove(userSettings().fileName());
        QTRY_VERIFY_WITH_TIMEOUT(!windowVisible(), 5000);
        if (!m_watcher.isStarted())
            QVERIFY2(m_watcher.start(), "the tray host could not come back");
    }

    void secondStartHandsReopenToTheFirst()
    {
        QSettings settings = userSettings();
        settings.setValue(QStringLiteral("defaultPage"), QStringLiteral("history"));
        settings.sync();
        QProcess *first = startFirst();
        QVERIFY(first);
        QVERIFY(!windowVisible());

        QElapsedTimer timer;
        timer.start();
        QProcess *second = start(executable());
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        qInfo("second start handed off in %lld ms", timer.elapsed());

        QTRY_VERIFY_WITH_TIMEOUT(windowVisible(), 5000);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(!log().contains(QStringLiteral("asking duplicate")));
        // With a tray host the launch leaves the window closed.
        QVERIFY(!log().contains(QStringLiteral("app: no system tray")));
    }

    void withoutATrayTheLaunchOpensTheWindow()
    {
        const qsizetype logStart = log().size();
        m_watcher.stop(); // cleanup() brings the tray host back
        QProcess *first = start(executable());
        QVERIFY(waitForListening());
        QTRY_VERIFY_WITH_TIMEOUT(windowVisible(), 5000);
        QVERIFY(log().mid(logStart).contains(
            QStringLiteral("app: no system tray on this desktop, opening the main window")));
        QCOMPARE(first->state(), QProcess::Running);
    }

    void anotherExecutableTakesOver()
    {
        QProcess *first = startFirst();
        QVERIFY(first);
        const qint64 firstPid = first->processId();
        // The same program at another path counts as another build.
        const QString copy = QDir(TestSupport::testHome()).filePath(QStringLiteral("quillet-other"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(executable(), copy));
        QProcess *other = start(copy);
        QVERIFY(first->waitForFinished(5000));
        QCOMPARE(first->exitCode(), 0);
        QTest::qWait(300);
        QCOMPARE(other->state(), QProcess::Running);
        QTRY_VERIFY(log().contains(QStringLiteral("app: asking duplicate Quillet (pid ") + QString::number(firstPid)
                                   + QStringLiteral(") to quit")));
        // The new copy now answers later starts itself.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath()), 5000);
        QProcess *third = start(copy);
        QVERIFY(third->waitForFinished(5000));
        QCOMPARE(other->state(), QProcess::Running);
    }

    void relaunchedCopyReplacesTheRunningOne()
    {
        QProcess *first = startFirst();
        QVERIFY(first);
        QProcess *relaunched = start(executable(), {QStringLiteral("--relaunch")});
        QVERIFY(first->waitForFinished(5000));
        QTest::qWait(300);
        QCOMPARE(relaunched->state(), QProcess::Running);
    }

    void trayMenuEntriesAct()
    {
        QProcess *first = startFirst();
        QVERIFY(first);
        QVERIFY(!m_watcher.items().isEmpty());
        const QString item = m_watcher.items().constLast();
        QTRY_VERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(item));

        QList<StatusNotifierWatcher::MenuEntry> menu = StatusNotifierWatcher::menuOf(item);
        QVERIFY(!menu.isEmpty());
        QVERIFY(StatusNotifierWatcher::find(menu, QStringLiteral("Quillet " QUILLET_PROJECT_VERSION)));
        QVERIFY(StatusNotifierWatcher::find(menu, QStringLiteral("0 sessions saved")));
        for (const char *label : {"Language", "Clean Up Text", "Open Quillet", "Transcribe a File\u2026",
                                  "Settings\u2026", "Permissions\u2026", "Check for Updates\u2026", "Quit Quillet"})
            QVERIFY2(StatusNotifierWatcher::find(menu, QString::fromUtf8(label)), label);
        // No dictation yet: no summary and nothing to copy.
        const auto *copy = StatusNotifierWatcher::find(menu, QStringLiteral("Copy Last Transcript"));
        QVERIFY(!copy || !copy->visible);

        // "Clean Up Text" is a check item that writes the setting.
        const auto *cleanupEntry = StatusNotifierWatcher::find(menu, QStringLiteral("Clean Up Text"));
        QCOMPARE(cleanupEntry->toggleState, 1);
        QVERIFY(StatusNotifierWatcher::click(item, cleanupEntry->id));
        QTRY_COMPARE(userSettings().value(QStringLiteral("cleanupEnabled")).toString(), QStringLiteral("false"));

        // The language submenu lists "Automatic" and the installed languages, the current one checked;
        // choosing one stores it.
        const auto *language = StatusNotifierWatcher::find(menu, QStringLiteral("Language"));
        StatusNotifierWatcher::aboutToShow(item, language->id);
        QTRY_VERIFY([&] {
            menu = StatusNotifierWatcher::menuOf(item);
            const auto *l = StatusNotifierWatcher::find(menu, QStringLiteral("Language"));
            return l && l->children.size() >= 2;
        }());
        const auto *picker = StatusNotifierWatcher::find(menu, QStringLiteral("Language"));
        QCOMPARE(picker->children.constFirst().label, QStringLiteral("Automatic"));
        QCOMPARE(picker->children.constFirst().toggleState, 0);
        QCOMPARE(std::count_if(picker->children.cbegin(), picker->children.cend(),
                               [](const auto &entry) { return entry.toggleState == 1; }),
                 1);
        QVERIFY(StatusNotifierWatcher::click(item, picker->children.constFirst().id));
        QTRY_COMPARE(userSettings().value(QStringLiteral("dictationLanguage")).toString(), QStringLiteral("auto"));

        // "Open Quillet" brings up the main window.
        QVERIFY(!windowVisible());
        QVERIFY(
            StatusNotifierWatcher::click(item, StatusNotifierWatcher::find(menu, QStringLiteral("Open Quillet"))->id));
        QTRY_VERIFY_WITH_TIMEOUT(windowVisible(), 5000);

        // "Check for Updates…" asks the package manager and says what it found.
        QVERIFY(StatusNotifierWatcher::click(
            item, StatusNotifierWatcher::find(menu, QStringLiteral("Check for Updates\u2026"))->id));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("app: update check, ")), 10000);

        // "Transcribe a File…" opens its window.
        QVERIFY(StatusNotifierWatcher::click(
            item, StatusNotifierWatcher::find(menu, QStringLiteral("Transcribe a File\u2026"))->id));
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(QStringLiteral("^Transcribe a File$")), 5000);

        // "Quit Quillet" ends the process.
        QVERIFY(
            StatusNotifierWatcher::click(item, StatusNotifierWatcher::find(menu, QStringLiteral("Quit Quillet"))->id));
        QVERIFY(first->waitForFinished(5000));
        QCOMPARE(first->exitCode(), 0);
    }

    void showMenuBarOffHidesTheItem()
    {
        QSettings settings = userSettings();
        settings.setValue(QStringLiteral("showMenuBar"), false);
        settings.sync();
        const qsizetype before = m_watcher.items().size();
        QProcess *first = start(executable());
        QVERIFY(waitForListening());
        QTest::qWait(1500);
        QCOMPARE(m_watcher.items().size(), before);
        // Starting again still reaches the window.
        QProcess *second = start(executable());
        QVERIFY(second->waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(windowVisible(), 5000);
        QCOMPARE(first->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestApplicationProcess)
#include "tst_application_process.moc"
