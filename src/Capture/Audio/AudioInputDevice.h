#pragma once

#include "Platform/AudioHardware.h"

#include <QList>
#include <QString>

#include <optional>

class Settings;

/// Which microphones the user can choose from, which one the recorder should use, and what a
/// device is called. Holds no state and caches nothing: every call asks the sound server again.
class AudioInputDevice
{
public:
    using DeviceID = quint32;

    /// One entry of the input picker.
    struct Choice
    {
        QString uid;
        QString name;
        bool operator==(const Choice &) const = default;
    };

    /// Both references must outlive this object.
    AudioInputDevice(const AudioHardware &hardware, const Settings &settings);

    /// The microphones offered to the user, in the server's order: devices with at least one input
    /// channel that are not virtual and have a UID.
    QList<Choice> realInputDevices() const;
    /// The device the recorder should capture from: the `inputDeviceUID` setting when it names a
    /// device with input channels, else `preferredDeviceID()`.
    std::optional<DeviceID> selectedDeviceID() const;
    /// The same choice with everything known about the device, from one query of the server.
    std::optional<AudioDeviceInfo> selectedDevice() const;
    /// The automatic choice: a usable default input, else the first built-in input, else the
    /// first input that is not virtual, else the default input whatever it is.
    std::optional<DeviceID> preferredDeviceID() const;
    /// A device's name, or "device " followed by its id.
    QString name(DeviceID of) const;

private:
    static std::optional<AudioDeviceInfo> preferred(const AudioHardwareSnapshot &snapshot);
    static std::optional<AudioDeviceInfo> selected(const AudioHardwareSnapshot &snapshot, const QString &setting);

    const AudioHardware &m_hardware;
    const Settings &m_settings;
};
