// The real quillet executable under the X server: single running copy, reopen, take-over, the
// tray item's menu reached over D-Bus the way a desktop's tray host reaches it, the main window
// opened at launch where no tray host runs, closing and quitting from the window, the window's
// frame across runs, the copy a restore starts, and a dictation being stored when the user quits.
#include "support/StatusNotifierWatcher.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"
#include "support/XTestKeyboard.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sqlite3.h>

namespace {

QString executable()
{
    return QStringLiteral(QUILLET_EXECUTABLE);
}

QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(5000);
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

/// The main window's X id, or 0 when it is not on screen.
unsigned long mainWindowId()
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^Quillet$")})
        .section(QLatin1Char('\n'), 0, 0)
        .toULong();
}

/// The window's position and size as the X server has them.
QRect windowGeometry(unsigned long id)
{
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(id)});
    QMap<QString, int> values;
    for (const QString &line : shell.split(QLatin1Char('\n')))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

/// What a window manager sends when the user clicks the window's close button.
void askToClose(unsigned long id)
{
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, id, False, NoEventMask, &event);
    XCloseDisplay(display);
}

/// Ctrl+Q typed into the window, as a person would.
void pressControlQ(unsigned long id)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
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

    QString frameFile() const
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"),
                         QStringLiteral("QuilletWindows"))
            .fileName();
    }

    /// Starts a copy where no tray host runs; it opens its main window. cleanup() brings the host back.
    QProcess *startWithoutTray()
    {
        m_watcher.stop();
        QProcess *first = start(executable());
        if (!waitForListening() || !QTest::qWaitFor([] { return windowVisible(); }, 10000))
            return nullptr;
        return first;
    }

    /// Asks the running copy to quit over its socket, as a copy that takes over does.
    bool askToQuit() const
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(3000) || !socket.waitForReadyRead(3000))
            return false;
        socket.readLine(); // its greeting
        socket.write("{\"command\":\"quit\",\"pid\":1}\n");
        socket.flush();
        return socket.waitForReadyRead(3000) && socket.readLine().contains("true");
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
        QFile::remove(frameFile());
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
    // Closing the window: with a tray item on screen it hides (the item leads back); without one
    // it stays among the desktop's windows, minimised, and Quillet runs on. Ctrl+Q in the window
    // quits in both cases, as "Quit Quillet" does.
    void closingAndControlQInTheWindow_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray host") << true;
        QTest::newRow("no tray host") << false;
    }

    void closingAndControlQInTheWindow()
    {
        QFETCH(bool, tray);
        QProcess *first = tray ? startFirst() : startWithoutTray();
        QVERIFY(first);
        if (tray) {
            QVERIFY(start(executable())->waitForFinished(5000)); // reopen shows the window
            QTRY_VERIFY_WITH_TIMEOUT(windowVisible(), 5000);
        }
        const unsigned long id = mainWindowId();
        QVERIFY(id);
        askToClose(id);
        QTest::qWait(700);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(windowVisible(), !tray);
        if (tray) {
            QVERIFY(start(executable())->waitForFinished(5000));
            QTRY_VERIFY_WITH_TIMEOUT(windowVisible(), 5000);
        }
        pressControlQ(mainWindowId());
        QVERIFY(first->waitForFinished(5000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(!QFile::exists(socketPath()));
    }

    // The frame is written while the window moves, not only when it hides or Quillet quits, so a
    // kill keeps it; the next run brings it back inside the screen (1600x1000 here) even when it
    // was left hanging over the edge.
    void windowFrameSurvivesAKillAndComesBackOnScreen()
    {
        QProcess *first = startWithoutTray();
        QVERIFY(first);
        const unsigned long id = mainWindowId();
        const QRect opened = windowGeometry(id);
        QCOMPARE(opened.size(), QSize(1360, 860));
        QVERIFY(QRect(0, 0, 1600, 1000).contains(opened));
        xdotool({QStringLiteral("windowmove"), QString::number(id), QStringLiteral("1300"), QStringLiteral("800")});
        QTRY_COMPARE(windowGeometry(id).topLeft(), QPoint(1300, 800));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(frameFile()), 3000);
        first->kill();
        QVERIFY(first->waitForFinished(5000));

        QProcess *second = startWithoutTray();
        QVERIFY(second);
        const QRect restored = windowGeometry(mainWindowId());
        QCOMPARE(restored.size(), QSize(1360, 860));
        QVERIFY2(QRect(0, 0, 1600, 1000).contains(restored),
                 qPrintable(QStringLiteral("at %1,%2").arg(restored.x()).arg(restored.y())));
        // Pushed in from where it was left, not opened afresh in the middle.
        QCOMPARE(restored.right(), 1599);
        QCOMPARE(restored.bottom(), 999);
    }

    // The copy a restore starts says that Quillet is restarting while it comes up, and opens its
    // main window at the page it is given; a page that names none opens nothing.
    void copyStartedByARestore_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("windowOpens");
        QTest::newRow("window was open") << QStringLiteral("settings") << true;
        QTest::newRow("window was closed") << QString() << false;
        QTest::newRow("no such page") << QStringLiteral("../settings") << false;
    }

    void copyStartedByARestore()
    {
        QFETCH(QString, page);
        QFETCH(bool, windowOpens);
        QProcess *first = startFirst();
        QVERIFY(first);
        QStringList arguments{QStringLiteral("--relaunch")};
        if (!page.isEmpty())
            arguments.append(QStringLiteral("--open-page=") + page);
        QSignalSpy registered(&m_watcher, &StatusNotifierWatcher::itemRegistered);
        QProcess *relaunched = start(executable(), arguments);
        // Until its tray item is there, the new copy shows a small window: the main window is
        // 1360 wide, the restore's notice a few hundred.
        bool noticeSeen = false;
        QElapsedTimer clock;
        clock.start();
        while (registered.isEmpty() && clock.elapsed() < 15000) {
            const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), QStringLiteral("^Quillet$")});
            for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const int width = windowGeometry(id.toULong()).width();
                noticeSeen = noticeSeen || (width > 0 && width < 800);
            }
            QTest::qWait(5);
        }
        QVERIFY(noticeSeen);
        QTRY_COMPARE_WITH_TIMEOUT(first->state(), QProcess::NotRunning, 5000);
        QCOMPARE(relaunched->state(), QProcess::Running);
        QTRY_COMPARE_WITH_TIMEOUT(windowVisible(), windowOpens, 3000);
        QTest::qWait(300);
        QCOMPARE(windowVisible(), windowOpens);
    }

    // A dictation whose storing is under way when the user quits is in the database afterwards:
    // the quit waits for it. The database is held locked from here, so the store waits inside
    // the write until the lock goes, well after "Quit Quillet" was chosen.
    // Asked by another copy, or by a logout's SIGTERM: either way the quit waits for the dictation
    // being stored.
    void aDictationBeingStoredAtQuitIsKept_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("another copy asks") << false;
        QTest::newRow("SIGTERM") << true;
    }

    void aDictationBeingStoredAtQuitIsKept()
    {
        QFETCH(bool, bySignal);
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        QProcess *first = startFirst();
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("engine: prewarm model load finished"))
                                     || log().contains(QStringLiteral("engine: prewarm, model already loaded")),
                                 30000);
        const QString database = QDir(m_data).filePath(QStringLiteral("Quillet/quillet.sqlite"));
        QTRY_VERIFY(QFile::exists(database));
        sqlite3 *lock = nullptr;
        QCOMPARE(sqlite3_open(database.toUtf8().constData(), &lock), SQLITE_OK);
        QCOMPARE(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

        const qsizetype recordedBefore =
            QDir(QDir(m_data).filePath(QStringLiteral("Quillet/Recordings"))).entryList(QDir::Files).size();
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isOpen());
        TestMicrophone mic;
        const QByteArray speech =
            TestMicrophone::silence(0.3) + TestMicrophone::goForward() + TestMicrophone::silence(0.4);
        keyboard.press(XK_Alt_R);
        QTRY_VERIFY(log().contains(QStringLiteral("controller: recording started")));
        mic.play(speech);
        QTest::qWait(int(speech.size() / 32)); // 16 kHz, two bytes a sample
        mic.wait();
        keyboard.release(XK_Alt_R);
        // The recording file is written first, then the row, which waits for the lock.
        const QDir recordings(QDir(m_data).filePath(QStringLiteral("Quillet/Recordings")));
        QTRY_VERIFY_WITH_TIMEOUT(recordings.entryList(QDir::Files).size() > recordedBefore, 15000);
        if (bySignal)
            first->terminate();
        else
            QVERIFY(askToQuit());
        QTest::qWait(800);
        QCOMPARE(first->state(), QProcess::Running); // still storing
        sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QCOMPARE(log().contains(QStringLiteral("app: SIGTERM received, quitting")), bySignal);

        sqlite3_stmt *count = nullptr;
        const QString id = recordings.entryList(QDir::Files, QDir::Time).constFirst().section(QLatin1Char('.'), 0, 0);
        QCOMPARE(sqlite3_prepare_v2(lock, "SELECT count(*) FROM sessions WHERE id = ?", -1, &count, nullptr),
                 SQLITE_OK);
        sqlite3_bind_text(count, 1, id.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(count), SQLITE_ROW);
        const int rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(lock);
        QCOMPARE(rows, 1);
        QVERIFY(log().contains(QStringLiteral("store: session saved")));
    }
};

QTEST_GUILESS_MAIN(TestApplicationProcess)
#include "tst_application_process.moc"
