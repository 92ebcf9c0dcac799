#pragma once

#include "Platform/AudioHardware.h"

/// The sound server's capture devices through libpulse introspection (PulseAudio, or PipeWire's
/// Pulse server). A device is a source: its id is the source index, its UID the source name, its
/// name the description. Monitors of outputs report no input channels (they are not microphones);
/// filter and abstract sources count as virtual; `device.bus` gives the transport.
///
/// Each snapshot opens its own short connection (at most about two seconds when the server hangs),
/// so it is callable from any thread and never autospawns a server.
class PulseAudioHardware : public AudioHardware
{
public:
    AudioHardwareSnapshot snapshot() const override;
};
