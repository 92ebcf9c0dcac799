#include "Onboarding/Permissions.h"

#include <QCoreApplication>
#include <QPointer>

Permissions::Permissions(PermissionChecks &checks, QObject *parent)
    : QObject(parent)
    , m_checks(checks)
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
    Q_EMIT usesClipboardChanged();
}
