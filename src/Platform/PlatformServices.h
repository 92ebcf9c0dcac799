#pragma once

class AppCatalog;
class DesktopAppearance;
class GlobalKeySource;
class KeySynthesizer;
class MediaPlayers;
class Clipboard;
class WindowHints;

/// A read-only view of the platform backends the application's services own: filled when they are
/// built and emptied before they go. A pointer left null means the facility is not available.
/// Only the main window still reads it; services take their backends in their constructors.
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
