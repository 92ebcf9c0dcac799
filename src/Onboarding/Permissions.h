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
    bool isPolling() const { return m_timer.isActive(); }

    /// Re-reads both permissions, the microphone first.
    void refresh();
    /// Starts, or restarts, the once-a-second refresh; the first tick comes one interval later.
    void startPolling();
    void stopPolling();

    /// Asks the system for microphone access and refreshes once it has answered.
    void requestMicrophone();
    void openMicrophoneSettings();
    /// Has the system prompt for accessibility trust, then opens the accessibility settings.
    void requestAccessibility();

Q_SIGNALS:
    void microphoneStatusChanged();
    void accessibilityGrantedChanged();

private:
    void openSettings(const QString &pane);

    PermissionChecks &m_checks;
    MicrophoneAuthorization m_microphoneStatus = MicrophoneAuthorization::notDetermined;
    bool m_accessibilityGranted = false;
    QTimer m_timer;
};
