#include "Platform/Linux/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace {

int g_firstError = 0;
int g_depth = 0;

int trap(Display *, XErrorEvent *event)
{
    if (g_firstError == 0)
        g_firstError = event->error_code;
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display *display)
    : m_display(display)
{
    XSync(m_display, False);
    m_savedError = g_firstError;
    g_firstError = 0;
    ++g_depth;
    m_previous = reinterpret_cast<int (*)(Display *, void *)>(XSetErrorHandler(trap));
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(m_display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
    --g_depth;
    g_firstError = g_depth > 0 ? m_savedError : 0;
}

int X11ErrorTrap::sync()
{
    XSync(m_display, False);
    return g_firstError;
}
