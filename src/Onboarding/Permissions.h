#pragma once

#include "Platform/PermissionChecks.h"

class Settings;

#include <QObject>
#include <QTimer>

/// The two permissions the onboarding window shows: the microphone and accessibility trust. Both are
/// read from the system at creation and on every refresh; while the window is up they are polled
/// once a second. Every refresh emits both change signals, also when nothing changed, so views
/// always redraw from a fresh read. The user's choice to go on with the clipboard is kept in the
/// settings. GUI thread only.
class Permissions : public QObject
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 1000;

    /// `checks` and `settings` must outlive the object.
    Permissions(PermissionChecks &checks, Settings &settings, QObject *parent = nullptr);

    MicrophoneAuthorization microphoneStatus() const { return m_microphoneStatus; }
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    /// Microphone authorised and accessibility trusted.
    bool allGranted() const;
    /// Whether the user chose to go on without typing into other programs: dictated text then
    /// lands on the clipboard. The choice holds, across launches, for as long as typing stays
    /// unavailable; a read that finds typing possible forgets it, so losing typing again asks
    /// again.
    bool usesClipboard() const { return m_usesClipboard; }
    /// Nothing is left to do: the microphone is authorised, and accessibility is trusted or the
    /// user chose the clipboard instead.
    bool readyToFinish() const;
    bool isPolling() const { return m_timer.isActive(); }

    /// Re-reads both permissions, the microphone first.
    void refresh();
    /// Starts, or restarts, the once-a-second refresh; the first tick comes one interval later.
    void startPolling();
    void stopPolling();

    /// Asks the system for microphone access and refreshes once it has answered.
    void requestMicrophone();
    /// Whether the desktop has sound settings to open, found now.
    bool canOpenMicrophoneSettings();
    void openMicrophoneSettings();
    /// Goes on without typing into other programs, until typing is found possible.
    void useClipboardInstead();

Q_SIGNALS:
    void microphoneStatusChanged();
    void accessibilityGrantedChanged();
    void usesClipboardChanged();

private:
    PermissionChecks &m_checks;
    Settings &m_settings;
    MicrophoneAuthorization m_microphoneStatus = MicrophoneAuthorization::notDetermined;
    bool m_accessibilityGranted = false;
    bool m_usesClipboard = false;
    QTimer m_timer;
};
