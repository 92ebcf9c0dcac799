#include "Platform/Linux/PlatformInfo.h"

#include <QGuiApplication>

namespace PlatformInfo {

bool hasX11Display()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // With a GUI application running, trust the platform plug-in Qt chose.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::platformName() == QLatin1String("xcb");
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

} // namespace PlatformInfo
