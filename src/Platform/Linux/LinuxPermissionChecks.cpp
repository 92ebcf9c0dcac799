#include "Platform/Linux/LinuxPermissionChecks.h"

#include "Platform/AudioHardware.h"
#include "Platform/Linux/PlatformInfo.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

LinuxPermissionChecks::LinuxPermissionChecks(std::shared_ptr<const AudioHardware> hardware)
    : m_hardware(std::move(hardware))
{
}

MicrophoneAuthorization LinuxPermissionChecks::microphoneAuthorization()
{
    const AudioHardwareSnapshot snapshot = m_hardware->snapshot();
    if (snapshot.devices.isEmpty())
        return MicrophoneAuthorization::restricted;
    for (const AudioDeviceInfo &device : snapshot.devices) {
        if (device.inputChannels > 0)
            return MicrophoneAuthorization::authorized;
    }
    return MicrophoneAuthorization::denied;
}

bool LinuxPermissionChecks::accessibilityTrusted()
{
    return PlatformInfo::syntheticKeysUnavailableReason().isEmpty();
}

void LinuxPermissionChecks::requestMicrophoneAccess(std::function<void()> answered)
{
    if (answered)
        answered();
}

void LinuxPermissionChecks::promptAccessibilityTrust()
{
}

void LinuxPermissionChecks::openSettingsPane(const QString &pane)
{
    if (pane != QLatin1String("Privacy_Microphone"))
        return;
    // An argument vector, never a shell; the first program that exists wins.
    const QList<QStringList> candidates = {
        {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")},
        {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
    };
    for (const QStringList &candidate : candidates) {
        const QString program = QStandardPaths::findExecutable(candidate.first());
        if (program.isEmpty())
            continue;
        QProcess::startDetached(program, candidate.mid(1));
        return;
    }
}
