/*
 * Marks a window of this process to show on every workspace and to stay above other windows, using
 * an X display that is opened on the first call and kept until the object is destroyed. Each call
 * writes the _NET_WM_DESKTOP and _NET_WM_STATE properties on the window itself. It also sends the
 * same two requests to the root window as client messages, so the hints take hold whether or not
 * the window is already mapped.
 */
#include "Platform/Linux/X11WindowHints.h"

#include "Platform/Linux/PlatformInfo.h"
#include "Platform/Linux/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

X11WindowHints::~X11WindowHints()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void X11WindowHints::showOnAllWorkspaces(quintptr windowId)
{
    // The display is tried only once, so if there is no X display or opening it fails, every later
    // call returns at once.
    if (!m_display && !m_tried) {
        m_tried = true;
        if (PlatformInfo::hasX11Display())
            m_display = XOpenDisplay(nullptr);
    }
    if (!m_display || windowId == 0)
        return;
    X11ErrorTrap trap(m_display);
    const Window window = windowId;
    const Window root = DefaultRootWindow(m_display);
    const Atom desktop = XInternAtom(m_display, "_NET_WM_DESKTOP", False);
    const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
    const Atom sticky = XInternAtom(m_display, "_NET_WM_STATE_STICKY", False);
    const Atom above = XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False);
    const unsigned long all = 0xFFFFFFFFUL;
    XChangeProperty(m_display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&all), 1);
    const Atom states[] = {sticky, above};
    XChangeProperty(m_display, window, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char *>(states), 2);
    // A mapped window is the window manager's: ask it.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.format = 32;
    ev.xclient.message_type = desktop;
    ev.xclient.data.l[0] = long(all);
    ev.xclient.data.l[1] = 1; // from an application
    XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    ev.xclient.message_type = state;
    ev.xclient.data.l[0] = 1; // add
    ev.xclient.data.l[1] = long(sticky);
    ev.xclient.data.l[2] = long(above);
    // The fourth field of the state message is its source, where 1 means an application, as the
    // second field does in the desktop message.
    ev.xclient.data.l[3] = 1;
    XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(m_display);
}
