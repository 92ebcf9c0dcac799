/*
 * Runs the onboarding window against a real X server: it reads through Xlib the properties a
 * window manager acts on, and types keys through XTestKeyboard so they arrive like presses on a
 * real keyboard. initTestCase skips the whole class when DISPLAY is unset and opens a second X
 * connection used only for reading properties; cleanupTestCase closes it.
 */
#include "App/Base/Settings.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindowController.h"
#include "support/FakePermissionChecks.h"
#include "support/XTestKeyboard.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

/// Settings in a file of their own, as a fresh install has them.
struct FreshSettings
{
    // Outlives the settings, since members are destroyed in reverse order.
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("Quillet.ini"))};
};

// The Motif hints as window managers read them.
constexpr unsigned long hintsFunctions = 1UL << 0;
// The flags are checked in the first item of the hints, the function bits in the second and the
// decoration bits in the third; the "all" bits must be clear too, because with them set the listed
// bits remove entries instead of adding them.
constexpr unsigned long functionAll = 1UL << 0;
constexpr unsigned long functionMinimise = 1UL << 3;
constexpr unsigned long functionMaximise = 1UL << 4;
constexpr unsigned long decorationAll = 1UL << 0;
constexpr unsigned long decorationMinimise = 1UL << 5;
constexpr unsigned long decorationMaximise = 1UL << 6;

/// One window property of 32-bit items, as a window manager reads it.
QList<unsigned long> windowProperty(Display *display, Window window, const char *name, Atom type)
{
    // Out-parameters of XGetWindowProperty, initialised so a failed call leaves nothing to read or
    // free.
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QList<unsigned long> items;
    // Reads from offset 0 up to 32 items of 32 bits, and does not delete the property.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 32, False, type, &actualType, &format,
                           &count, &after, &data)
            == Success
        && data && format == 32) {
        // Xlib hands back 32-bit items as an array of long, which is why the data is read as
        // unsigned long.
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            items.append(values[i]);
    }
    // Freed whatever the format was, since Xlib allocates it whenever it is returned.
    if (data)
        XFree(data);
    return items;
}

} // namespace

/// The onboarding window on a real X server: what a window manager is told about it, and Return
/// typed on a real keyboard.
class TestOnboardingWindowX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Without a display the whole class is skipped instead of failing.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under scripts/with-test-services)");
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
        // The XTEST keyboard must also be open, or keyboardAloneGoesOnWithTheClipboard could not
        // type.
        QVERIFY(m_keyboard.isOpen());
    }

    void cleanupTestCase()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    void windowManagersSeeNoMinimiseOrMaximise()
    {
        FakePermissionChecks checks;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.show();
        QWidget *window = onboarding.window();
        // Waits until the window is mapped, so its properties are on the server.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const Window id = Window(window->winId());

        const QList<unsigned long> motif = windowProperty(m_display, id, "_MOTIF_WM_HINTS", AnyPropertyType);
        // At least flags, functions and decorations must be present.
        QVERIFY(motif.size() >= 3);
        QVERIFY(motif[0] & hintsFunctions);
        QVERIFY(!(motif[1] & (functionAll | functionMinimise | functionMaximise)));
        QVERIFY(!(motif[2] & (decorationAll | decorationMinimise | decorationMaximise)));

        const QList<unsigned long> type = windowProperty(m_display, id, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        QVERIFY(!type.isEmpty());
        // The first window type must be the dialog type.
        QCOMPARE(type.first(), XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False));

        XSizeHints hints{};
        long supplied = 0;
        QVERIFY(XGetWMNormalHints(m_display, id, &hints, &supplied));
        // Both size hints must be present, and equal, so the window manager offers no resizing.
        QVERIFY((hints.flags & PMinSize) && (hints.flags & PMaxSize));
        QCOMPARE(hints.min_width, hints.max_width);
        QCOMPARE(hints.min_height, hints.max_height);
    }

    // By keyboard alone, without XTEST: Space on the focused "Use Clipboard", then Return, which
    // runs "Done" although the focus never moved to it.
    void keyboardAloneGoesOnWithTheClipboard()
    {
        FakePermissionChecks checks;
        checks.trusted = false;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.show();
        QWidget *window = onboarding.window();
        // Keys typed through XTEST go to the focused window, so this one must be active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        OnboardingView *view = onboarding.view();
        // Focus arrives asynchronously; it must land on "Use Clipboard", the row's button while
        // typing is untrusted.
        QTRY_VERIFY(view->accessibilityTrailing()->hasFocus());
        // Space activates the focused push button.
        m_keyboard.press(XK_space);
        m_keyboard.release(XK_space);
        QTRY_VERIFY(!view->doneButton()->isHidden());
        // Focus stayed on the accessibility row, so Return below reaches "Done" only as the
        // window's default action.
        QVERIFY(!view->doneButton()->hasFocus());
        m_keyboard.press(XK_Return);
        m_keyboard.release(XK_Return);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(!onboarding.permissions().isPolling());
    }

private:
    // A connection separate from the application's own, used only to read properties.
    Display *m_display = nullptr;
    XTestKeyboard m_keyboard;
};

QTEST_MAIN(TestOnboardingWindowX11)
#include "tst_onboardingwindow_x11.moc"
