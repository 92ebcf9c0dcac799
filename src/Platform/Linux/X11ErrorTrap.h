#pragma once

struct _XDisplay;

/// Catches the X errors of the requests made while it lives instead of letting Xlib's default
/// handler end the process: requests on other programs' windows fail whenever a window closes
/// between two calls, and a refused key grab is an error too. GUI thread only (Xlib's handler is
/// process-wide).
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(_XDisplay *display);
    ~X11ErrorTrap();

    /// Waits for the server to answer every request so far and gives the first error code caught
    /// (0 for none). The trap stays in place until destruction.
    int sync();

    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

private:
    _XDisplay *m_display;
    int (*m_previous)(_XDisplay *, void *) = nullptr;
    int m_savedError = 0;
};
