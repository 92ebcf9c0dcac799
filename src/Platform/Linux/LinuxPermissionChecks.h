#pragma once

#include "Platform/PermissionChecks.h"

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
    /// There is no trust prompt on X11: XTEST is either offered by the server or not.
    void promptAccessibilityTrust() override;
    /// Microphone: the desktop's sound settings (pavucontrol's input tab, else GNOME's sound panel).
    /// Accessibility has no settings program on X11; nothing opens.
    void openSettingsPane(const QString &pane) override;

private:
    std::shared_ptr<const AudioHardware> m_hardware;
};
