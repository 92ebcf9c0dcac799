/*
 * Reports whether the process runs on X11 and, when it does not, a readable reason.
 * syntheticKeysUnavailableReason builds on hasX11Display and also asks the X server for the XTEST
 * extension through a short-lived Xlib connection.
 */
#include "Platform/Linux/PlatformInfo.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace PlatformInfo {

bool hasX11Display()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // With a GUI application running, trust the platform plug-in Qt chose.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::platformName() == QLatin1String("xcb");
    // With no QGuiApplication, such as in a command-line tool or a test, a set DISPLAY is taken as
    // enough, and no connection is tried.
    return true;
}

QString x11UnavailableReason()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("no X11 display (DISPLAY is not set)");
    if (!hasX11Display())
        return QStringLiteral("the session does not run on X11");
    return {};
}

QString syntheticKeysUnavailableReason()
{
    // This is checked before DISPLAY, so a Wayland session whose X server for older programs sets
    // DISPLAY still reports Wayland.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return QStringLiteral("the session runs on Wayland");
    if (!hasX11Display())
        return x11UnavailableReason();
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return QStringLiteral("the X display could not be opened");
    int opcode = 0, event = 0, error = 0;
    const bool xtest = XQueryExtension(display, "XTEST", &opcode, &event, &error);
    // The display is closed whether or not XTEST is found.
    XCloseDisplay(display);
    return xtest ? QString() : QStringLiteral("the X server has no XTEST extension");
}

} // namespace PlatformInfo
