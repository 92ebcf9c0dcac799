/*
 * Chooses microphones from a fresh snapshot of the sound server on every call. realInputDevices
 * builds the picker list. preferred ranks devices for the automatic choice, and selected applies
 * the stored UID setting before it falls back to preferred. The public ID and name accessors wrap
 * these, taking one snapshot each, and nothing is remembered between calls.
 */
#include "Capture/Audio/AudioInputDevice.h"

#include "App/Base/Settings.h"

namespace {

bool isVirtual(const AudioDeviceInfo &device)
{
    return device.transport == AudioTransport::Virtual;
}

bool isBuiltIn(const AudioDeviceInfo &device)
{
    return device.transport == AudioTransport::BuiltIn;
}

// Returns a pointer into snapshot.devices, valid only while that snapshot lives; when ids repeat,
// the first listed device wins.
const AudioDeviceInfo *find(const AudioHardwareSnapshot &snapshot, quint32 id)
{
    for (const AudioDeviceInfo &device : snapshot.devices) {
        if (device.id == id)
            return &device;
    }
    return nullptr;
}

} // namespace

AudioInputDevice::AudioInputDevice(const AudioHardware &hardware, const Settings &settings)
    : m_hardware(hardware)
    , m_settings(settings)
{
}

QList<AudioInputDevice::Choice> AudioInputDevice::realInputDevices() const
{
    QList<Choice> choices;
    const AudioHardwareSnapshot snapshot = m_hardware.snapshot();
    for (const AudioDeviceInfo &device : snapshot.devices) {
        // Devices without a UID are left out, since the setting that stores a choice is matched by
        // UID in selected.
        if (device.inputChannels < 1 || isVirtual(device) || !device.uid)
            continue;
        // A device with no name is listed under its id, e.g. "device 7" for id 7.
        choices.append({*device.uid, device.name.value_or(QStringLiteral("device %1").arg(device.id))});
    }
    return choices;
}

std::optional<AudioDeviceInfo> AudioInputDevice::preferred(const AudioHardwareSnapshot &snapshot)
{
    const AudioDeviceInfo *fallback = nullptr;
    // A default that is virtual or has no input channels is not taken at once; it is kept as the
    // last resort after the two scans below.
    if (snapshot.defaultInputDevice) {
        const AudioDeviceInfo *device = find(snapshot, *snapshot.defaultInputDevice);
        if (device && !isVirtual(*device) && device->inputChannels > 0)
            return *device;
        if (device)
            fallback = device;
    }
    // A built-in input beats any other physical input, even one listed before it.
    for (const AudioDeviceInfo &device : snapshot.devices) {
        if (device.inputChannels > 0 && isBuiltIn(device))
            return device;
    }
    for (const AudioDeviceInfo &device : snapshot.devices) {
        if (device.inputChannels > 0 && !isVirtual(device))
            return device;
    }
    if (fallback)
        return *fallback;
    // Reached only when the default id matches no listed device; the result carries nothing but
    // that id.
    if (snapshot.defaultInputDevice) {
        // The server names a default it did not list: all that is known is its number.
        AudioDeviceInfo unknown;
        unknown.id = *snapshot.defaultInputDevice;
        return unknown;
    }
    return std::nullopt;
}

std::optional<AudioDeviceInfo> AudioInputDevice::selected(const AudioHardwareSnapshot &snapshot, const QString &setting)
{
    // "auto" skips the UID lookup and goes straight to the automatic choice.
    if (setting == QLatin1String("auto"))
        return preferred(snapshot);
    for (const AudioDeviceInfo &device : snapshot.devices) {
        // A matching UID whose device has no input channels ends the search, and like an unknown
        // UID it falls back to preferred.
        if (device.uid && *device.uid == setting) {
            if (device.inputChannels > 0)
                return device;
            break;
        }
    }
    return preferred(snapshot);
}

std::optional<AudioDeviceInfo> AudioInputDevice::selectedDevice() const
{
    // One snapshot serves both the UID lookup and any fallback, so both read the same device list.
    return selected(m_hardware.snapshot(), m_settings.stringValue(Settings::inputDeviceUID));
}

std::optional<AudioInputDevice::DeviceID> AudioInputDevice::selectedDeviceID() const
{
    if (const auto device = selectedDevice())
        return device->id;
    return std::nullopt;
}

std::optional<AudioInputDevice::DeviceID> AudioInputDevice::preferredDeviceID() const
{
    if (const auto device = preferred(m_hardware.snapshot()))
        return device->id;
    return std::nullopt;
}

QString AudioInputDevice::name(DeviceID of) const
{
    const AudioHardwareSnapshot snapshot = m_hardware.snapshot();
    // Falls back to the same "device <id>" form the picker uses when the id is not listed or the
    // device has no name.
    if (const AudioDeviceInfo *device = find(snapshot, of); device && device->name)
        return *device->name;
    return QStringLiteral("device %1").arg(of);
}
