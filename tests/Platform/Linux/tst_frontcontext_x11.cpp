/*
 * Drives FrontContext::capture and X11AppCatalog against a live X server, using a shown QWidget as
 * the focused window. initTestCase skips unless Qt runs on xcb, then shows and activates the
 * window and stores its WM_CLASS class in m_class, which the checks expect as id and name when no
 * entry matches. Slots run in declaration order, and that order matters: the second slot writes a
 * desktop entry into m_data that would change the first slot's result. It also sets root-window
 * properties over its own Xlib connection, syncing after each, and deletes them at the end.
 */
#include "Capture/Desktop/FrontContext.h"
#include "Platform/Linux/X11AppCatalog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

/// The front context names the focused test window of a real X server.
class TestFrontContextX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Skipped under any other platform plugin, since the Xlib calls below need a real X
        // connection.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under scripts/with-test-services)");
        // The em dash checks that non-ASCII text survives the trip through the title property.
        m_window.setWindowTitle(QStringLiteral("Quillet Front Test — draft"));
        m_window.resize(300, 100);
        m_window.show();
        m_window.activateWindow();
        // Waits until the window is really active, so capture sees it as focused.
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        readClass();
    }

    // No desktop entry exists yet, so the window's class stands in for both id and name.
    void namesTheFocusedWindow()
    {
        X11AppCatalog catalog({m_data.path()});
        const FrontContext context = FrontContext::capture(&catalog);
        QCOMPARE(context.windowTitle, std::optional<QString>(QStringLiteral("Quillet Front Test — draft")));
        QCOMPARE(context.bundleId, std::optional<QString>(m_class));
        QCOMPARE(context.appName, std::optional<QString>(m_class));
    }

    void followsTheWindowManagersActiveWindow()
    {
        // A desktop entry for the window's class turns the class into the entry's id and name.
        const QString file = m_data.path() + QStringLiteral("/applications/org.quillet.FrontTest.desktop");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // StartupWMClass is set to the class read at startup, so the window resolves to this
        // entry; the file's base name becomes the expected id.
        f.write("[Desktop Entry]\nType=Application\nName=Front Test\nStartupWMClass=" + m_class.toUtf8() + "\n");
        // Closing flushes the file before the catalog below reads it.
        f.close();
        // What an EWMH window manager would announce.
        Display *display = XOpenDisplay(nullptr);
        const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        const unsigned long window = m_window.winId();
        // Format 32 data is passed as an unsigned long, the type Xlib expects for 32-bit
        // properties, with one element.
        XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&window), 1);
        // XSync makes the server apply the change before capture reads it over another connection.
        XSync(display, False);

        // A fresh catalog is built after the entry was written.
        X11AppCatalog catalog({m_data.path()});
        const FrontContext context = FrontContext::capture(&catalog);
        QCOMPARE(context.bundleId, std::optional<QString>(QStringLiteral("org.quillet.FrontTest")));
        QCOMPARE(context.appName, std::optional<QString>(QStringLiteral("Front Test")));
        QCOMPARE(context.windowTitle, std::optional<QString>(QStringLiteral("Quillet Front Test — draft")));

        // The window list names the same application once.
        const Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
        // The same window is listed twice; the single expected result shows duplicates collapse to
        // one application.
        const unsigned long list[] = {window, window};
        XChangeProperty(display, DefaultRootWindow(display), clients, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(list), 2);
        XSync(display, False);
        const QList<RunningApplication> running = catalog.runningApplications();
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.first().app.bundleId, std::optional<QString>(QStringLiteral("org.quillet.FrontTest")));
        // The window belongs to this process, so its pid must be the test's own.
        QCOMPARE(running.first().pid, QCoreApplication::applicationPid());

        // A title past the limit is cut before an emoji that would straddle it, not inside it.
        const QByteArray longTitle = QByteArray(4095, 'a') + QStringLiteral("\U0001F600 and more").toUtf8();
        // 4095 letters followed by a two-unit emoji pass the limit; the expected 4095 letters show
        // the emoji dropped whole rather than cut in half.
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(longTitle.constData()), int(longTitle.size()));
        XSync(display, False);
        QCOMPARE(FrontContext::capture(&catalog).windowTitle, std::optional<QString>(QString(4095, QLatin1Char('a'))));

        // An empty title stays empty rather than absent.
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(""), 0);
        XSync(display, False);
        // An empty QString inside the optional, which QCOMPARE tells apart from nullopt.
        QCOMPARE(FrontContext::capture(&catalog).windowTitle, std::optional<QString>(QString()));

        // A window that is gone gives nothing, without upsetting Xlib.
        const unsigned long gone = 0x3fffff;
        // The active-window property now names an id with no window behind it.
        XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&gone), 1);
        XSync(display, False);
        const FrontContext none = FrontContext::capture(&catalog);
        QVERIFY(!none.bundleId);
        QVERIFY(!none.windowTitle);
        // Both root properties are removed so the shared X server is left as it was found.
        XDeleteProperty(display, DefaultRootWindow(display), active);
        XDeleteProperty(display, DefaultRootWindow(display), clients);
        XCloseDisplay(display);
    }

    // Unsetting DISPLAY before the catalog is built means it cannot connect at all.
    void withoutADisplayEverythingIsAbsent()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        X11AppCatalog catalog({m_data.path()});
        const FrontContext context = FrontContext::capture(&catalog);
        const bool empty = catalog.runningApplications().isEmpty();
        // DISPLAY is restored before any check, so a failure cannot leave it unset for later
        // slots.
        qputenv("DISPLAY", display);
        QVERIFY(!context.bundleId && !context.appName && !context.windowTitle);
        QVERIFY(empty);
        // A null catalog must also give no id.
        QVERIFY(!FrontContext::capture(nullptr).bundleId);
    }

private:
    // Reads the class Qt gave the window; XGetClassHint allocates both strings, so each is
    // released with XFree after copying.
    void readClass()
    {
        Display *display = XOpenDisplay(nullptr);
        XClassHint hint;
        QVERIFY(XGetClassHint(display, m_window.winId(), &hint));
        m_class = QString::fromUtf8(hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
        XCloseDisplay(display);
        QVERIFY(!m_class.isEmpty());
    }

    // Holds the applications folder the second slot writes into; it starts empty for the first.
    QTemporaryDir m_data;
    QWidget m_window;
    QString m_class;
};

// QTEST_MAIN creates a QApplication, needed here for the QWidget.
QTEST_MAIN(TestFrontContextX11)
#include "tst_frontcontext_x11.moc"
