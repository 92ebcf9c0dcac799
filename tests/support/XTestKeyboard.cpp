/*
 * Opens its own X connection at construction and sends synthetic key and button events through
 * XTest. Every method does nothing when the display failed to open, and XSync after each event
 * waits until the server has handled it.
 */
#include "support/XTestKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestKeyboard::XTestKeyboard()
    : m_display(XOpenDisplay(nullptr))
{
}

XTestKeyboard::~XTestKeyboard()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestKeyboard::press(quint32 keysym)
{
    send(keysym, true);
}

void XTestKeyboard::release(quint32 keysym)
{
    send(keysym, false);
}

void XTestKeyboard::click(int x, int y)
{
    if (!m_display)
        return;
    // A screen of -1 means the current screen; the pointer moves first so that the press and
    // release land at (x, y).
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    XSync(m_display, False);
}

void XTestKeyboard::send(quint32 keysym, bool down)
{
    if (!m_display)
        return;
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    // A keysym with no keycode in the current keymap aborts the test instead of silently sending
    // nothing.
    if (code == 0)
        qFatal("no key for keysym 0x%x on the test keyboard", keysym);
    XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
    XSync(m_display, False);
}
