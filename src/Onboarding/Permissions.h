#pragma once

#include "Platform/PermissionChecks.h"

#include <QObject>
#include <QTimer>

/// The two permissions the onboarding window shows: the microphone and accessibility trust. Both are
/// read from the system at creation and on every refresh; while the window is up they are polled
/// once a second. Every refresh emits both change signals, also when nothing changed, so views
/// always redraw from a fresh read. GUI thread only.
class Permissions : public QObject
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 1000;

    explicit Permissions(PermissionChecks &checks, QObject *parent = nullptr);

    MicrophoneAuthorization microphoneStatus() const { return m_microphoneStatus; }
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    /// Microphone authorised and accessibility trusted.
    bool allGranted() const;
    /// Whether the user chose, for this run, to go on without typing into other programs: dictated
    /// text then lands on the clipboard.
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
    /// Goes on without typing into other programs; lasts for the run.
    void useClipboardInstead();

Q_SIGNALS:
    void microphoneStatusChanged();
    void accessibilityGrantedChanged();
    void usesClipboardChanged();

private:
    PermissionChecks &m_checks;
    MicrophoneAuthorization m_microphoneStatus = MicrophoneAuthorization::notDetermined;
    bool m_accessibilityGranted = false;
    bool m_usesClipboard = false;
    QTimer m_timer;
};
