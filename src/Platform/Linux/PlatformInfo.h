#pragma once

#include <QString>

/// What kind of desktop session Quillet runs in. Backends check this before they touch X11.
namespace PlatformInfo {

/// True when an X11 display is reachable (DISPLAY set and the connection opens).
bool hasX11Display();
/// A readable reason when X11 is unavailable, empty otherwise.
QString x11UnavailableReason();

} // namespace PlatformInfo
