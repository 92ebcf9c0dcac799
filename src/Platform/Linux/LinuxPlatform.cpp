#include "Platform/Linux/LinuxPlatform.h"

#include "Platform/Qt/QtClipboard.h"
#include "Platform/Linux/MprisPlayers.h"
#include "Platform/Linux/PortalAppearance.h"
#include "Platform/Linux/X11AppCatalog.h"
#include "Platform/Linux/X11GlobalKeySource.h"
#include "Platform/Linux/X11KeySynthesizer.h"
#include "Platform/Linux/X11WindowHints.h"
#include "Platform/PlatformServices.h"

namespace LinuxPlatform {

void install()
{
    // Each backend checks at use whether its desktop facility is there and degrades on its own.
    static X11AppCatalog appCatalog;
    static X11KeySynthesizer keySynthesizer;
    static QtClipboard clipboard;
    static MprisPlayers mediaPlayers;
    static X11WindowHints windowHints;
    static auto *appearance = new PortalAppearance; // a QObject: outlives the app object
    static X11GlobalKeySource *globalKeys = new X11GlobalKeySource; // a QObject: outlives the app object

    PlatformServices services;
    services.appCatalog = &appCatalog;
    services.keySynthesizer = &keySynthesizer;
    services.clipboard = &clipboard;
    services.mediaPlayers = &mediaPlayers;
    services.windowHints = &windowHints;
    services.desktopAppearance = appearance;
    services.globalKeys = globalKeys;
    PlatformServices::install(services);
}

} // namespace LinuxPlatform
