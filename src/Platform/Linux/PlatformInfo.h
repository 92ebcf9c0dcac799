#pragma once

#include <QString>

/// What kind of desktop session Quillet runs in. Backends check this before they touch X11.
namespace PlatformInfo {

/// True when an X11 display is reachable (DISPLAY set and the connection opens).
bool hasX11Display();
/// A readable reason when X11 is unavailable, empty otherwise.
QString x11UnavailableReason();

/// Why synthetic key events could not reach other applications here, empty when they can (the
/// "accessibility trust" of the process): an X11 session whose server offers XTEST. A Wayland
/// session is not trusted even with an X server for older programs, whose keys its own programs
/// would never see. Opens and closes a display connection; never crashes without one.
QString syntheticKeysUnavailableReason();

} // namespace PlatformInfo
