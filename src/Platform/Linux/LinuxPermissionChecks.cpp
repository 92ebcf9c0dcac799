/*
 * Answers permission questions for a Linux desktop from what it can observe. Microphone access
 * comes from the devices AudioHardware lists, and accessibility from whether synthetic keys are
 * available. The microphone settings pane is any installed sound-settings program.
 * soundSettingsCommand ranks the known programs by the running desktop and returns the first one
 * found on PATH. Nothing here prompts the user.
 */
#include "Platform/Linux/LinuxPermissionChecks.h"

#include "Platform/AudioHardware.h"
#include "Platform/Linux/PlatformInfo.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

struct SoundSettings
{
    /// The desktop the program belongs to, as XDG_CURRENT_DESKTOP names it; empty for a mixer that
    /// belongs to none.
    QString desktop;
    /// The program's name, then the arguments that open its sound (input) page.
    QStringList command;
};

// Table order breaks ties within each group, so under KDE systemsettings is tried before
// systemsettings5.
const QList<SoundSettings> &knownSoundSettings()
{
    static const QList<SoundSettings> known = {
        {QStringLiteral("GNOME"), {QStringLiteral("gnome-control-center"), QStringLiteral("sound")}},
        {QStringLiteral("Unity"), {QStringLiteral("gnome-control-center"), QStringLiteral("sound")}},
        {QStringLiteral("Budgie"), {QStringLiteral("budgie-control-center"), QStringLiteral("sound")}},
        {QStringLiteral("KDE"), {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("KDE"), {QStringLiteral("systemsettings5"), QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("MATE"), {QStringLiteral("mate-volume-control")}},
        {QStringLiteral("X-Cinnamon"), {QStringLiteral("cinnamon-settings"), QStringLiteral("sound")}},
        {{}, {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")}},
        {{}, {QStringLiteral("pavucontrol-qt")}},
    };
    return known;
}

} // namespace

LinuxPermissionChecks::LinuxPermissionChecks(std::shared_ptr<const AudioHardware> hardware)
    : m_hardware(std::move(hardware))
{
}

MicrophoneAuthorization LinuxPermissionChecks::microphoneAuthorization()
{
    // Restricted when no device is listed at all, authorised as soon as any device has an input
    // channel, denied otherwise.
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
    // Called at once on the caller's thread; a null callback is ignored.
    if (answered)
        answered();
}

QStringList LinuxPermissionChecks::soundSettingsCommand()
{
    // The running desktop's own settings first: another desktop's settings program, when it is
    // installed at all, often cannot run outside its desktop. Then the mixers that need none.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QList<const SoundSettings *> ordered;
    for (const SoundSettings &known : knownSoundSettings()) {
        if (!known.desktop.isEmpty() && desktops.contains(known.desktop, Qt::CaseInsensitive))
            ordered.append(&known);
    }
    for (const SoundSettings &known : knownSoundSettings()) {
        if (known.desktop.isEmpty())
            ordered.append(&known);
    }
    // Programs of desktops not running come last. For `ubuntu:GNOME` the order is
    // gnome-control-center, pavucontrol and pavucontrol-qt, then the Unity, Budgie, KDE, MATE and
    // Cinnamon entries.
    for (const SoundSettings &known : knownSoundSettings()) {
        if (!ordered.contains(&known))
            ordered.append(&known);
    }
    for (const SoundSettings *candidate : ordered) {
        // findExecutable returns an absolute path, so the started program does not depend on PATH
        // again.
        const QString program = QStandardPaths::findExecutable(candidate->command.first());
        if (!program.isEmpty())
            return QStringList{program} + candidate->command.mid(1);
    }
    return {};
}

bool LinuxPermissionChecks::canOpenSettingsPane(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::microphone: return !soundSettingsCommand().isEmpty();
    }
    // A pane value outside the listed cases falls through to false.
    return false;
}

bool LinuxPermissionChecks::openSettingsPane(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::microphone: {
        const QStringList command = soundSettingsCommand();
        // A program and its arguments, never a shell.
        return !command.isEmpty() && QProcess::startDetached(command.first(), command.mid(1));
    }
    }
    // A pane value outside the listed cases opens nothing.
    return false;
}
