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

void Permissions::openMicrophoneSettings()
{
    openSettings(QStringLiteral("Privacy_Microphone"));
}

void Permissions::requestAccessibility()
{
    m_checks.promptAccessibilityTrust();
    openSettings(QStringLiteral("Privacy_Accessibility"));
}

void Permissions::openSettings(const QString &pane)
{
    m_checks.openSettingsPane(pane);
}
