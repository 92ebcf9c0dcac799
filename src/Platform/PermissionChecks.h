#pragma once

#include <functional>

/// How far Quillet may capture audio, in the order the onboarding window knows them.
/// On Linux nothing asks the user: the microphone counts as authorised when the sound server answers
/// and offers at least one input source.
enum class MicrophoneAuthorization {
    notDetermined = 0, ///< not read yet
    restricted = 1,    ///< no sound server answered: nothing the user can grant from here
    denied = 2,        ///< the sound server answered but offers no input source
    authorized = 3,
};

/// The places in the desktop's settings where the user can change what the permission checks read.
enum class SettingsPane {
    microphone, ///< the sound settings, where microphones are plugged in, chosen and unmuted
};

/// Reads the two permissions Quillet needs from the system, and opens the places where the user can
/// change them. Used on the GUI thread.
class PermissionChecks
{
public:
    virtual ~PermissionChecks() = default;

    /// The microphone's state, read now. Blocks the caller for at most a short, bounded time.
    virtual MicrophoneAuthorization microphoneAuthorization() = 0;
    /// Whether synthetic key events may be posted to other applications, read now
    /// (on Linux: an X11 session whose server has the XTEST extension). Nothing the user can open
    /// grants it: without it, dictated text goes to the clipboard.
    virtual bool accessibilityTrusted() = 0;
    /// Asks the system for microphone access; `answered` runs once the system has answered, on any
    /// thread. The answer itself is not passed on: callers read the state again.
    virtual void requestMicrophoneAccess(std::function<void()> answered) = 0;
    /// Whether this desktop has a program that shows `pane`, found now.
    virtual bool canOpenSettingsPane(SettingsPane pane) = 0;
    /// Starts the program that shows `pane`; false when none is installed or it did not start.
    virtual bool openSettingsPane(SettingsPane pane) = 0;
};
