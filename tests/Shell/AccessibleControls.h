#pragma once

#include <QString>
#include <QStringList>

/// Reaches the widgets of a running Quillet the way a screen reader does: over the accessibility
/// bus (AT-SPI), which Qt serves to a process started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, and
/// which the session bus starts on first use. A test can then press a button or fill a field of the
/// real program without knowing where on the screen it is.
namespace AccessibleControls {

/// The environment switch the program under test needs.
inline constexpr const char *switchName = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";

/// Starts the accessibility bus and says a screen reader runs, so that programs started from now
/// on serve their widgets. False when the session bus has no accessibility bus to offer.
bool enable();

/// Presses ("clicks") the first showing push button named `name`, in a window titled `window`
/// when one is given. False when none is found within `timeoutMs`.
bool press(const QString &name, const QString &window = {}, int timeoutMs = 10000);

/// Replaces the text of the first showing editable text field in the window titled `window`.
/// False when none is found within `timeoutMs`.
bool setText(const QString &window, const QString &text, int timeoutMs = 10000);

/// Role and name of every showing element, one per line, indented by depth: for a failure message.
QStringList describe();

} // namespace AccessibleControls
