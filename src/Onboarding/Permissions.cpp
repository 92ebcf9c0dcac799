#include "Onboarding/Permissions.h"

#include "App/Base/Settings.h"

#include <QCoreApplication>
#include <QPointer>

Permissions::Permissions(PermissionChecks &checks, Settings &settings, QObject *parent)
    : QObject(parent)
    , m_checks(checks)
    , m_settings(settings)
    , m_usesClipboard(settings.boolValue(Settings::clipboardInsteadOfTyping))
{
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Permissions::refresh);
    refresh();
}

bool Permissions::allGranted() const
{
    return m_microphoneStatus == MicrophoneAuthorization::authorized && m_accessibilityGranted;
}

bool Permissions::readyToFinish() const
{
    return m_microphoneStatus == MicrophoneAuthorization::authorized && (m_accessibilityGranted || m_usesClipboard);
}

void Permissions::refresh()
{
    m_microphoneStatus = m_checks.microphoneAuthorization();
    Q_EMIT microphoneStatusChanged();
    m_accessibilityGranted = m_checks.accessibilityTrusted();
    Q_EMIT accessibilityGrantedChanged();
    // Typing is possible (again): the clipboard was chosen only for want of it, so a session that
    // loses it later asks again.
    if (m_accessibilityGranted && m_usesClipboard) {
        m_usesClipboard = false;
        m_settings.remove(Settings::clipboardInsteadOfTyping);
        Q_EMIT usesClipboardChanged();
    }
}

void Permissions::startPolling()
{
    // QTimer::start() restarts a running timer, so there is never more than one.
    m_timer.start();
}

void Permissions::stopPolling()
{
    m_timer.stop();
}

void Permissions::requestMicrophone()
{
    // The answer may come on any thread and after this object is gone; the state shown always
    // comes from a fresh read on the GUI thread.
    QPointer<Permissions> self(this);
    m_checks.requestMicrophoneAccess([self] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->refresh();
            },
            Qt::QueuedConnection);
    });
}

bool Permissions::canOpenMicrophoneSettings()
{
    return m_checks.canOpenSettingsPane(SettingsPane::microphone);
}

void Permissions::openMicrophoneSettings()
{
    m_checks.openSettingsPane(SettingsPane::microphone);
}

void Permissions::useClipboardInstead()
{
    m_usesClipboard = true;
    m_settings.setBool(Settings::clipboardInsteadOfTyping, true);
    Q_EMIT usesClipboardChanged();
}
