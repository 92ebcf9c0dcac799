#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

/// How a device reaches the machine, as far as choosing a microphone cares.
enum class AudioTransport {
    BuiltIn, ///< part of the machine (an on-board codec)
    Virtual, ///< made by software over other devices (a filter or a loopback)
    Other,   ///< plugged in: USB, Bluetooth, ...
};

/// One capture device of the sound server, with every property it could be asked for. A property
/// the server would not give is absent.
struct AudioDeviceInfo
{
    quint32 id = 0;                          ///< the server's own number for the device
    std::optional<QString> name;             ///< what the user calls it
    std::optional<QString> uid;              ///< stable across restarts; what the settings store
    int inputChannels = 0;                   ///< 0 for anything that is not a microphone
    std::optional<AudioTransport> transport; ///< absent when unknown
};

/// What the sound server reported at one moment.
struct AudioHardwareSnapshot
{
    QList<AudioDeviceInfo> devices;            ///< in the server's own order
    std::optional<quint32> defaultInputDevice; ///< absent when the server names none
};

/// The audio hardware as the sound server sees it. Every call asks the server again, so devices
/// plugged in or out are seen at the next call. Synchronous; callable from any thread.
class AudioHardware
{
public:
    virtual ~AudioHardware() = default;
    /// The current devices and default input; an empty snapshot when the server cannot be reached.
    virtual AudioHardwareSnapshot snapshot() const = 0;
};
