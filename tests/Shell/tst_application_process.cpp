// The real quillet executable under the X server: single running copy, reopen, take-over, a
// second start kept waiting by a running copy that does not answer, the tray item's menu reached
// over D-Bus the way a desktop's tray host reaches it, the main window opened at launch where no
// tray host runs, closing and quitting from the window, the window's frame across runs, the copy a
// restore starts, a dictation being stored when the user quits, the quit signals, and a backup
// under way when the user quits (started from the settings page over the accessibility bus, as a
// screen reader would press its buttons).
#include "AccessibleControls.h"
#include "Data/Backup/ZipArchive.h"
#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"
#include "support/SpokenDictation.h"
#include "support/StatusNotifierWatcher.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

/// The visible top-level windows titled "Quillet", by id with their frames. No window manager runs
/// on the test server, so they are the root window's own children.
QMap<Window, QRect> quilletWindows(Display *display)
{
    QMap<Window, QRect> found;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        char *name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && XFetchName(display, children[i], &name) && name) {
            if (QByteArray(name) == "Quillet")
                found.insert(children[i], QRect(attributes.x, attributes.y, attributes.width, attributes.height));
        }
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return found;
}

/// Whether what the X server shows of `window` has been drawn: a painted window has its background
/// and text in many shades, while one mapped but never painted shows a single colour (or the two of
/// the root's weave).
bool drawn(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *image =
        XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    QSet<unsigned long> colours;
    for (int y = 0; y < attributes.height && colours.size() < 3; y += 2) {
        for (int x = 0; x < attributes.width && colours.size() < 3; x += 2)
            colours.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return colours.size() >= 3;
}

/// The entries of `folder` (hidden ones too) whose names start with `prefix`.
QStringList entriesStartingWith(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

/// Stands in for a window manager that takes a moment to put a window on screen, as a real one
/// does while it decorates and places it: windows ask it to be shown, and it shows each `delayMs`
/// later; it grants every move and resize as asked. It notes the notice a copy started by a
/// restore shows (the first small "Quillet" window) and the main window, and what the main window
/// was when the notice went.
class SlowWindowManager
{
public:
    explicit SlowWindowManager(int delayMs)
        : m_delayMs(delayMs)
    {
    }
    ~SlowWindowManager()
    {
        if (m_display)
            XCloseDisplay(m_display);
        XSetErrorHandler(m_previousHandler);
    }

    /// False when another window manager already runs.
    bool start()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        // Windows go while it looks at them; what it asks of one that is gone does not matter.
        m_previousHandler = XSetErrorHandler(ignoreXErrors);
        static bool refused = false;
        refused = false;
        XSetErrorHandler([](Display *, XErrorEvent *error) {
            refused = refused || error->error_code == BadAccess;
            return 0;
        });
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(m_display, False);
        XSetErrorHandler(ignoreXErrors);
        m_clock.start();
        return !refused;
    }

    Display *display() const { return m_display; }
    /// The notice, once it asked to be shown.
    Window notice() const { return m_notice; }
    /// True once the notice was shown, the moment after it asked.
    bool noticeShown() const { return m_notice && !m_due.contains(m_notice); }
    bool noticeGone() const { return m_noticeGone; }
    struct MainWindow
    {
        bool mapped = false;
        bool drawn = false;
    };
    /// What the main window was when the notice went.
    MainWindow mainWhenNoticeWent() const { return m_mainWhenNoticeWent; }

    /// Handles requests and notes changes until `done` or `timeoutMs`; true when done.
    bool runUntil(const std::function<bool()> &done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            handle();
            if (done())
                return true;
            if (clock.elapsed() > timeoutMs)
                return false;
            QTest::qWait(2);
        }
    }

private:
    void handle()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            switch (event.type) {
            case MapRequest: {
                const Window window = event.xmaprequest.window;
                XWindowAttributes attributes;
                char *name = nullptr;
                const bool small = XGetWindowAttributes(m_display, window, &attributes) && attributes.width < 800;
                const bool quillet = XFetchName(m_display, window, &name) && name && QByteArray(name) == "Quillet";
                if (name)
                    XFree(name);
                if (quillet && small && !m_notice)
                    m_notice = window;
                m_due.insert(window, m_clock.elapsed() + m_delayMs);
                break;
            }
            case ConfigureRequest: {
                const XConfigureRequestEvent &request = event.xconfigurerequest;
                XWindowChanges changes{
                    request.x,     request.y,     request.width, request.height, request.border_width,
                    request.above, request.detail};
                XConfigureWindow(m_display, request.window, unsigned(request.value_mask), &changes);
                break;
            }
            case MapNotify: {
                XWindowAttributes attributes;
                if (event.xmap.window != m_notice && XGetWindowAttributes(m_display, event.xmap.window, &attributes)
                    && attributes.width >= 800)
                    m_main = event.xmap.window;
                break;
            }
            case UnmapNotify:
            case DestroyNotify: {
                const Window window = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
                if (window == m_notice && m_notice && !m_noticeGone) {
                    m_noticeGone = true;
                    m_mainWhenNoticeWent = {m_main != 0, m_main && drawn(m_display, m_main)};
                }
                break;
            }
            default: break;
            }
        }
        for (auto it = m_due.begin(); it != m_due.end();) {
            if (it.value() > m_clock.elapsed()) {
                ++it;
                continue;
            }
            XMapWindow(m_display, it.key());
            XFlush(m_display);
            it = m_due.erase(it);
        }
    }

    int m_delayMs;
    Display *m_display = nullptr;
    XErrorHandler m_previousHandler = nullptr;
    Window m_notice = 0;
    QElapsedTimer m_clock;
    QMap<Window, qint64> m_due; ///< windows to show, by when
    Window m_main = 0;
    bool m_noticeGone = false;
    MainWindow m_mainWhenNoticeWent;
};

} // namespace

class TestApplicationProcess : public QObject
{
    Q_OBJECT
private:
    /// Enough sound that backing it up takes seconds, not milliseconds, on a busy machine too.
    static constexpr int longRecordingMegabytes = 160;

    QString m_runtime;
    QString m_data;
    qsizetype m_logStart = 0; ///< what the log held when the current test began
    QString m_longRecording;  ///< a recording seedLongRecording() stored, removed after the test
    std::vector<std::unique_ptr<QProcess>> m_processes;
    StatusNotifierWatcher m_watcher;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QString::fromLatin1(AccessibleControls::switchName), QStringLiteral("1"));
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
    /// `through` is a command that starts it (taskset, say), if any.
    QProcess *startWithoutTray(const QStringList &through = {})
    {
        m_watcher.stop();
        QProcess *first = through.isEmpty() ? start(executable()) : start(through[0], through.mid(1) << executable());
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

    QString dataFolder() const { return QDir(m_data).filePath(QStringLiteral("Quillet")); }

    /// A dictation with a recording of `megabytes` of sound that does not compress, so that backing
    /// it up takes long enough to quit meanwhile. Stored while no copy runs.
    void seedLongRecording(int megabytes)
    {
        QDir().mkpath(QDir(dataFolder()).filePath(QStringLiteral("Recordings")));
        const DictationSession session = Dictations::make(QStringLiteral("kept with a long recording"));
        {
            SessionStore store(QDir(dataFolder()).filePath(QStringLiteral("quillet.sqlite")));
            store.save(session);
        }
        m_longRecording =
            QDir(dataFolder()).filePath(QStringLiteral("Recordings/") + session.id + QStringLiteral(".caf"));
        QFile file(m_longRecording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QRandomGenerator noise(20260301);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < megabytes; ++i) {
            noise.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            QCOMPARE(file.write(chunk), chunk.size());
        }
    }

    /// The settings page of a copy started where no tray host runs, with the long recording stored.
    QProcess *startAtTheSettingsPage(const QStringList &through = {})
    {
        QSettings settings = userSettings();
        settings.setValue(QStringLiteral("defaultPage"), QStringLiteral("settings"));
        settings.sync();
        return startWithoutTray(through);
    }

    /// "Back up…" on the settings page, the archive's place typed into the file chooser, "Save".
    /// True once the archive is being written.
    bool startBackup(const QString &archive) const
    {
        const QString chooser = QStringLiteral("Back up all data");
        if (!AccessibleControls::press(QStringLiteral("Back up all data"))
            || !AccessibleControls::setText(chooser, archive)
            || !AccessibleControls::press(QStringLiteral("Save"), chooser))
            return false;
        const QString folder = QFileInfo(archive).path();
        const QString partial = QLatin1Char('.') + QFileInfo(archive).fileName() + QStringLiteral(".partial-");
        return QTest::qWaitFor([&] { return !entriesStartingWith(folder, partial).isEmpty(); }, 30000);
    }

    /// The windows the X server shows now: the small notice (a few hundred wide) and the main
    /// window (1360 wide).
    struct OnScreen
    {
        bool notice = false;
        bool main = false;
    };
    OnScreen onScreen() const
    {
        OnScreen now;
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return now;
        for (const QRect &frame : quilletWindows(display)) {
            now.notice = now.notice || frame.width() < 800;
            now.main = now.main || frame.width() >= 800;
        }
        XCloseDisplay(display);
        return now;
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
        QVERIFY2(AccessibleControls::enable(), "needs the accessibility bus (package at-spi2-core)");
        // The program's windows come and go while the test looks at them: a window gone between
        // listing and asking is no error of the test's (Xlib's own handler would end the test).
        XSetErrorHandler(ignoreXErrors);
    }

    void init() { m_logStart = wholeLog().size(); }

    void cleanup()
    {
        for (auto &process : m_processes)
            stop(process.get());
        m_processes.clear();
        if (!m_longRecording.isEmpty())
            QFile::remove(m_longRecording);
        m_longRecording.clear();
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

    // A running copy that does not answer (stopped here; one whose window thread is stuck looks
    // the same from outside) keeps a second start waiting: within seconds that start says so, it
    // opens nothing meanwhile, and a quit ends it. Once the running copy goes on, the second start
    // hands it "reopen" as usual.
    void aSecondStartWaitingForAnAnswerShowsIt_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("quit while waiting") << false;
        QTest::newRow("the running copy goes on") << true;
    }

    void aSecondStartWaitingForAnAnswerShowsIt()
    {
        QFETCH(bool, answered);
        QProcess *first = startFirst();
        QVERIFY(first);
        QVERIFY(!onScreen().notice);
        const pid_t firstPid = pid_t(first->processId());
        QCOMPARE(::kill(firstPid, SIGSTOP), 0);
        auto resume = qScopeGuard([firstPid] { ::kill(firstPid, SIGCONT); });

        const qsizetype secondStart = log().size(); // the stopped copy writes nothing from here
        QElapsedTimer clock;
        clock.start();
        QProcess *second = start(executable());
        QTRY_VERIFY_WITH_TIMEOUT(onScreen().notice, 10000);
        qInfo("the wait showed after %lld ms", clock.elapsed());
        QCOMPARE(second->state(), QProcess::Running);
        QTRY_VERIFY(log().contains(QStringLiteral("app: another Quillet is starting, waiting for it to answer")));

        if (answered) {
            resume.dismiss();
            QCOMPARE(::kill(firstPid, SIGCONT), 0);
            QVERIFY(second->waitForFinished(10000));
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QCOMPARE(second->exitCode(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(windowVisible(), 5000);
            QCOMPARE(first->state(), QProcess::Running);
        } else {
            second->terminate();
            QVERIFY(second->waitForFinished(5000));
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QCOMPARE(second->exitCode(), 0);
            QVERIFY(log().contains(QStringLiteral("app: SIGTERM received, quitting")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!onScreen().notice, 5000);
        // Neither the data folder nor the history was touched by the second start.
        const QString secondLog = log().mid(secondStart);
        QVERIFY2(!secondLog.contains(QStringLiteral("store: ")) && !secondLog.contains(QStringLiteral("archive: ")),
                 qPrintable(secondLog));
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
        QVERIFY(first->waitForFinished(15000));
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
    // Asked by another copy, by SIGTERM, or by a logout's SIGTERM and SIGHUP together (a quit that
    // cannot wait for a backup): each waits for the dictation being stored.
    void aDictationBeingStoredAtQuitIsKept_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::addColumn<bool>("thenSighup");
        QTest::newRow("another copy asks") << false << false;
        QTest::newRow("SIGTERM") << true << false;
        QTest::newRow("logout") << true << true;
    }

    void aDictationBeingStoredAtQuitIsKept()
    {
        QFETCH(bool, bySignal);
        QFETCH(bool, thenSighup);
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        QProcess *first = startFirst();
        QVERIFY(first);
        QVERIFY(SpokenDictation::modelLoaded([this] { return log(); }));
        const QString database = QDir(m_data).filePath(QStringLiteral("Quillet/quillet.sqlite"));
        QTRY_VERIFY(QFile::exists(database));
        sqlite3 *lock = nullptr;
        QCOMPARE(sqlite3_open(database.toUtf8().constData(), &lock), SQLITE_OK);
        QCOMPARE(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

        const qsizetype recordedBefore =
            QDir(QDir(m_data).filePath(QStringLiteral("Quillet/Recordings"))).entryList(QDir::Files).size();
        QVERIFY(SpokenDictation::sayGoForward([this] { return log(); }));
        // The recording file is written first, then the row, which waits for the lock.
        const QDir recordings(QDir(m_data).filePath(QStringLiteral("Quillet/Recordings")));
        QTRY_VERIFY_WITH_TIMEOUT(recordings.entryList(QDir::Files).size() > recordedBefore, 15000);
        if (bySignal)
            first->terminate();
        else
            QVERIFY(askToQuit());
        if (thenSighup) {
            QTRY_VERIFY(log().contains(QStringLiteral("app: SIGTERM received, quitting")));
            QCOMPARE(::kill(pid_t(first->processId()), SIGHUP), 0);
            QTRY_VERIFY(log().contains(QStringLiteral("app: SIGHUP received again, quitting at once")));
        }
        QTest::qWait(800);
        QCOMPARE(first->state(), QProcess::Running); // still storing
        sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
        QVERIFY(first->waitForFinished(10000));

        // Kept, however the process ended.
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

        if (thenSighup) {
            // Ended by the signal asked again, not by the quit that finished beside it.
            QCOMPARE(first->exitStatus(), QProcess::CrashExit);
            QCOMPARE(first->exitCode(), SIGHUP);
        } else {
            QCOMPARE(first->exitStatus(), QProcess::NormalExit);
            QCOMPARE(first->exitCode(), 0);
        }
        QCOMPARE(log().contains(QStringLiteral("app: SIGTERM received, quitting")), bySignal);
    }

    // A logout's SIGTERM, Ctrl+C in the terminal Quillet was started from, and that terminal
    // closing end it as "Quit Quillet" does: through the shutdown, with a line in the log.
    void quitSignalsEndItAsQuitDoes_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << SIGTERM << QStringLiteral("SIGTERM");
        QTest::newRow("SIGINT") << SIGINT << QStringLiteral("SIGINT");
        QTest::newRow("SIGHUP") << SIGHUP << QStringLiteral("SIGHUP");
    }

    void quitSignalsEndItAsQuitDoes()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QProcess *first = startFirst();
        QVERIFY(first);
        QCOMPARE(::kill(pid_t(first->processId()), number), 0);
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY2(log().contains(QStringLiteral("app: ") + name + QStringLiteral(" received, quitting")),
                 qPrintable(log()));
        QVERIFY(!QFile::exists(socketPath()));
    }

    // Started ignoring a signal (`nohup quillet`, `quillet &` from a script), it keeps ignoring
    // it and outlives the terminal; SIGTERM still ends it as Quit does.
    void signalsIgnoredAtStartStayIgnored_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGHUP (nohup)") << SIGHUP << QStringLiteral("SIGHUP");
        QTest::newRow("SIGINT (a script's &)") << SIGINT << QStringLiteral("SIGINT");
    }

    void signalsIgnoredAtStartStayIgnored()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QSignalSpy registered(&m_watcher, &StatusNotifierWatcher::itemRegistered);
        // The shell ignores the signal and gives its place to Quillet, which inherits that.
        QProcess *first =
            start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("trap '' %1; exec \"$0\"").arg(number), executable()});
        QVERIFY(waitForListening());
        registered.wait(5000);
        QCOMPARE(::kill(pid_t(first->processId()), number), 0);
        QTest::qWait(1500);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY2(!log().contains(name + QStringLiteral(" received")), qPrintable(log()));
        QCOMPARE(::kill(pid_t(first->processId()), SIGTERM), 0);
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY2(log().contains(QStringLiteral("app: SIGTERM received, quitting")), qPrintable(log()));
    }

    // A quit while a backup is written finishes the backup first, in sight: the window goes, a
    // small one says what Quillet still does, and the process ends once the archive is whole. A
    // copy started meanwhile leaves the backup's working folder alone and opens the history once
    // the going copy has ended.
    void aQuitFinishesTheBackupUnderWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Quit Quillet") << QStringLiteral("quit");
        QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
        QTest::newRow("SIGHUP") << QStringLiteral("SIGHUP");
        QTest::newRow("started again meanwhile") << QStringLiteral("again");
    }

    void aQuitFinishesTheBackupUnderWay()
    {
        QFETCH(QString, how);
        seedLongRecording(longRecordingMegabytes);
        QProcess *first = startAtTheSettingsPage();
        QVERIFY(first);
        const QString archive = QDir(TestSupport::testHome()).filePath(QStringLiteral("Quillet Backup.zip"));
        QFile::remove(archive);
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(startBackup(archive), qPrintable(AccessibleControls::describe().join(QLatin1Char('\n'))));

        if (how == QLatin1String("SIGTERM"))
            first->terminate();
        else if (how == QLatin1String("SIGHUP"))
            ::kill(pid_t(first->processId()), SIGHUP);
        else
            QVERIFY(askToQuit());
        QTRY_VERIFY_WITH_TIMEOUT(!onScreen().main, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(onScreen().notice, 5000);
        QCOMPARE(first->state(), QProcess::Running); // still writing
        QVERIFY(log().contains(QStringLiteral("app: quit waits, Finishing the backup\u2026")));
        QProcess *second = nullptr;
        if (how == QLatin1String("again")) {
            // The running copy is going and answers no more: this one becomes the running copy. Its
            // launch clears what crashes left in the data folder, then waits until the going copy
            // has let go of the history, which is never open in two copies at once.
            second = start(executable());
            QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("store: another copy of Quillet has the history "
                                                                   "open, waiting for it to close")),
                                     15000);
            QCOMPARE(second->state(), QProcess::Running);
            QCOMPARE(first->state(), QProcess::Running);
            QVERIFY(!onScreen().main);
            QVERIFY(onScreen().notice);
        }
        QVERIFY(first->waitForFinished(180000));
        if (second) {
            QTRY_VERIFY_WITH_TIMEOUT(onScreen().main, 15000);
            QCOMPARE(second->state(), QProcess::Running);
        }
        qInfo("backup and quit took %lld ms", clock.elapsed());
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);

        QString detail;
        QVERIFY2(ZipArchive::unpackedSize(archive, &detail) > qint64(longRecordingMegabytes) << 20,
                 qPrintable(detail + log()));
        QVERIFY(!log().contains(QStringLiteral("backup failed")));
        QCOMPARE(entriesStartingWith(TestSupport::testHome(), QStringLiteral(".Quillet Backup.zip")), QStringList());
        if (how != QLatin1String("again")) {
            QTRY_VERIFY(!onScreen().notice);
            QCOMPARE(entriesStartingWith(dataFolder(), QStringLiteral(".quillet-backup-")), QStringList());
        }
        QFile::remove(archive);
    }

    // Held to one processor, as on a one-processor machine, a dictation finished while a backup is
    // written is stored at once, not after the backup: a logout then (SIGTERM and SIGHUP
    // together, which cannot wait for the backup) keeps it.
    void aDictationDuringABackupIsStoredAtOnce()
    {
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        // Three times the usual recording: the backup outlasts a dictation by several seconds.
        seedLongRecording(3 * longRecordingMegabytes);
        const QString database = QDir(dataFolder()).filePath(QStringLiteral("quillet.sqlite"));
        const qint64 storedBefore = SessionStore(database).count();
        QProcess *first =
            startAtTheSettingsPage({QStringLiteral("taskset"), QStringLiteral("-c"), QStringLiteral("0")});
        QVERIFY(first);
        QVERIFY(SpokenDictation::modelLoaded([this] { return log(); }));
        const QString archive = QDir(TestSupport::testHome()).filePath(QStringLiteral("Quillet Backup.zip"));
        QFile::remove(archive);
        QVERIFY2(startBackup(archive), qPrintable(AccessibleControls::describe().join(QLatin1Char('\n'))));

        QVERIFY(SpokenDictation::sayGoForward([this] { return log(); }));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("store: session saved")), 20000);
        const QString partial = QStringLiteral(".Quillet Backup.zip.partial-");
        QVERIFY2(!entriesStartingWith(TestSupport::testHome(), partial).isEmpty(),
                 "the dictation was stored only once the backup had ended");

        const pid_t pid = pid_t(first->processId());
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, SIGTERM), 0);
        QTRY_VERIFY(log().contains(QStringLiteral("app: quit waits, Finishing the backup\u2026")));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(::kill(pid, SIGHUP), 0);
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(entriesStartingWith(TestSupport::testHome(), partial), QStringList());
        QCOMPARE(SessionStore(database).count(), storedBefore + 1);
    }

    // A quit that cannot wait (a second signal, as a user pressing Ctrl+C twice sends, or a
    // logout's SIGTERM and SIGHUP together) ends the process at once and leaves no half-written
    // archive beside the place chosen for it; the next launch clears the data folder's side.
    void aQuitThatCannotWaitLeavesNoHalfArchive_data()
    {
        QTest::addColumn<int>("firstSignal");
        QTest::addColumn<int>("secondSignal");
        QTest::addColumn<bool>("waitBetween"); // for the first to reach the quit
        QTest::newRow("SIGTERM twice") << SIGTERM << SIGTERM << true;
        QTest::newRow("Ctrl+C twice") << SIGINT << SIGINT << true;
        QTest::newRow("logout") << SIGTERM << SIGHUP << false;
    }

    void aQuitThatCannotWaitLeavesNoHalfArchive()
    {
        QFETCH(int, firstSignal);
        QFETCH(int, secondSignal);
        QFETCH(bool, waitBetween);
        seedLongRecording(longRecordingMegabytes);
        QProcess *first = startAtTheSettingsPage();
        QVERIFY(first);
        const QString archive = QDir(TestSupport::testHome()).filePath(QStringLiteral("Cut Short.zip"));
        QFile::remove(archive);
        QVERIFY2(startBackup(archive), qPrintable(AccessibleControls::describe().join(QLatin1Char('\n'))));

        const pid_t pid = pid_t(first->processId());
        QCOMPARE(::kill(pid, firstSignal), 0);
        if (waitBetween)
            QTRY_VERIFY_WITH_TIMEOUT(onScreen().notice, 5000);
        QCOMPARE(::kill(pid, secondSignal), 0);
        QVERIFY(first->waitForFinished(10000));
        // Ended by a signal, as a process that never caught them would have been; two that come
        // together may be taken in either order.
        QCOMPARE(first->exitStatus(), QProcess::CrashExit);
        QVERIFY2(first->exitCode() == secondSignal || first->exitCode() == firstSignal,
                 qPrintable(QString::number(first->exitCode())));
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(entriesStartingWith(TestSupport::testHome(), QStringLiteral(".Cut Short.zip")), QStringList());
        QVERIFY2(log().contains(QStringLiteral(" received again, quitting at once")), qPrintable(log()));

        QVERIFY(!entriesStartingWith(dataFolder(), QStringLiteral(".quillet-backup-")).isEmpty());
        QVERIFY(startWithoutTray());
        QCOMPARE(entriesStartingWith(dataFolder(), QStringLiteral(".quillet-backup-")), QStringList());
    }

    // The copy a restore starts draws its notice before the launch steps that keep its event
    // loop from running: here the data folder's check waits for a restore that this test holds
    // under way, as a copy still finishing one would, and the window manager takes a moment to
    // put the notice on screen, as a real one does. The notice stays until the main window is on
    // screen and drawn.
    void restoreNoticeIsDrawnAtOnceAndStaysForTheWindow()
    {
        QProcess *first = startFirst();
        QVERIFY(first);
        const QString staging = QDir(dataFolder()).filePath(QStringLiteral(".quillet-restore-staged-held-by-the-test"));
        QVERIFY(QDir().mkpath(staging));
        const int held = ::open(QFile::encodeName(staging + QStringLiteral("/.held")).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        auto release = qScopeGuard([held] { ::close(held); });

        SlowWindowManager manager(300);
        QVERIFY2(manager.start(), "another window manager runs on the test's X server");
        QProcess *relaunched =
            start(executable(), {QStringLiteral("--relaunch"), QStringLiteral("--open-page=settings")});
        QVERIFY(relaunched);

        // On screen and drawn, while the launch waits for the restore.
        QVERIFY(manager.runUntil([&] { return manager.noticeShown(); }, 15000));
        QVERIFY(manager.runUntil([&] { return log().contains(QStringLiteral("app: waiting for a restore")); }, 10000));
        QVERIFY2(manager.runUntil([&] { return drawn(manager.display(), manager.notice()); }, 1000),
                 "the notice shows undrawn");
        release.dismiss();
        ::close(held);

        // It stays until the main window is there and drawn.
        QVERIFY(manager.runUntil([&] { return manager.noticeGone(); }, 30000));
        QVERIFY2(manager.mainWhenNoticeWent().mapped, "the notice went before the main window showed");
        QVERIFY2(manager.mainWhenNoticeWent().drawn, "the notice went before the main window was drawn");
        QVERIFY(!QFile::exists(staging));
        QTRY_COMPARE_WITH_TIMEOUT(first->state(), QProcess::NotRunning, 5000);
    }
};

QTEST_GUILESS_MAIN(TestApplicationProcess)
#include "tst_application_process.moc"
