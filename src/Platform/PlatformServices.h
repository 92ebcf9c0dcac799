#pragma once

class AppCatalog;
class DesktopAppearance;
class GlobalKeySource;
class KeySynthesizer;
class MediaPlayers;
class Clipboard;
class WindowHints;

/// The platform backends in use, handed over once by the composition root before any `shared()`
/// service is first used. A pointer left null means the facility is not available; the services
/// built on it then report failure instead of acting.
struct PlatformServices
{
    AppCatalog *appCatalog = nullptr;
    DesktopAppearance *desktopAppearance = nullptr;
    GlobalKeySource *globalKeys = nullptr;
    KeySynthesizer *keySynthesizer = nullptr;
    MediaPlayers *mediaPlayers = nullptr;
    Clipboard *clipboard = nullptr;
    WindowHints *windowHints = nullptr;

    static const PlatformServices &installed();
    static void install(const PlatformServices &services);
};
