#include "App/QuilletApplication.h"

#include "App/Log.h"

QuilletApplication::QuilletApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quillet"));
    setOrganizationName(QStringLiteral("Quillet"));
    setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    // A tray application keeps running with every window closed.
    setQuitOnLastWindowClosed(false);
}

bool QuilletApplication::launch()
{
    Log::shared().append(QStringLiteral("app: launched ") + applicationVersion());
    return true;
}
