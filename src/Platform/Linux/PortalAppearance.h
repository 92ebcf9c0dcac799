#pragma once

#include "Platform/DesktopAppearance.h"

#include <QDBusConnection>

class QDBusVariant;

/// The desktop's colour scheme from the freedesktop settings portal
/// (`org.freedesktop.appearance` `color-scheme`: 1 prefers dark, 2 prefers light, 0 no preference),
/// read with a time limit when created and followed live through the portal's `SettingChanged`
/// signal. No portal, no answer or no preference reads as light.
class PortalAppearance : public DesktopAppearance
{
    Q_OBJECT
public:
    static constexpr int timeoutMs = 1000;

    explicit PortalAppearance(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool prefersDark() const override { return m_dark; }
    /// Whether the first read has been answered (or has failed).
    bool hasAnswered() const { return m_answered; }

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void apply(const QVariant &value);

    QDBusConnection m_bus;
    bool m_dark = false;
    bool m_answered = false;
};
