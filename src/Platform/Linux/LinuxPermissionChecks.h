#pragma once

#include "Platform/PermissionChecks.h"

#include <QStringList>

#include <memory>

class AudioHardware;

/// The permissions as a Linux desktop has them: the microphone is authorised when the sound server
/// (PulseAudio, or PipeWire's Pulse server) answers and offers at least one input source that is not
/// the monitor of an output; accessibility is trusted when the session is X11 and its server has XTEST.
class LinuxPermissionChecks : public PermissionChecks
{
public:
    explicit LinuxPermissionChecks(std::shared_ptr<const AudioHardware> hardware);

    /// Authorised with at least one input source; denied when the server offers none; restricted
    /// when no server answered at all (it then lists no device whatever).
    MicrophoneAuthorization microphoneAuthorization() override;
    bool accessibilityTrusted() override;
    /// Nothing asks the user on Linux: answers at once.
    void requestMicrophoneAccess(std::function<void()> answered) override;
    /// The microphone pane is the sound settings of the desktop in use when it has one installed,
    /// else a sound mixer (pavucontrol opens at its input devices).
    bool canOpenSettingsPane(SettingsPane pane) override;
    bool openSettingsPane(SettingsPane pane) override;

    /// The installed program that shows the sound settings, found on PATH, with its arguments:
    /// the program's absolute path first. Empty when none is installed.
    static QStringList soundSettingsCommand();

private:
    std::shared_ptr<const AudioHardware> m_hardware;
};
