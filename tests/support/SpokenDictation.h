#pragma once

#include <QString>

#include <functional>

/// A dictation given to the real program as a user gives it: the hot key held on the X server while
/// speech plays into the test microphone. `log` gives the program's debug log so far.
namespace SpokenDictation {

/// Waits up to 30 s for the program's speech model to be loaded; false when it never was.
bool modelLoaded(const std::function<QString()> &log);

/// Says "go forward" while Right Alt (the default hot key) is held, then lets the key go. False
/// when no X server took the key or no recording started.
bool sayGoForward(const std::function<QString()> &log);

} // namespace SpokenDictation
