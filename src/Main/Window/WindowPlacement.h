#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

/// Where the main window goes on a screen: pure geometry, so that a frame remembered from a larger
/// screen, a screen since removed, or the default size on a small screen all come out whole
/// inside the screen's available area (the screen less its panels).
namespace WindowPlacement {

/// The window's size when nothing was remembered, and its smallest size, on a screen that has room.
inline constexpr QSize defaultSize{1360, 860};
inline constexpr QSize minimumSize{1240, 700};

/// The smallest size the window may take in `available`: `minimumSize`, shrunk where the area,
/// less the window frame `frame`, is smaller.
QSize minimumIn(const QRect &available, const QMargins &frame);

/// The default window, `defaultSize` shrunk to fit `available` with its frame, centred there.
/// Gives the window's own rectangle (without the frame).
QRect centred(const QRect &available, const QMargins &frame);

/// `window` (without its frame) moved and, when it must, shrunk so that it and its frame lie
/// inside `available`; never smaller than minimumIn(). A window already inside comes back as it was.
QRect fitted(const QRect &window, const QRect &available, const QMargins &frame);

} // namespace WindowPlacement
