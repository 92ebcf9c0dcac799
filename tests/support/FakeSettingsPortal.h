#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>

/// The desktop settings portal as a test shows it on its own bus connection: answers `Read` of
/// `org.freedesktop.appearance` `color-scheme` with `scheme`, and announces changes with
/// `SettingChanged` as the real portal does.
class FakeSettingsPortal : public QDBusVirtualObject
{
    Q_OBJECT
public:
    explicit FakeSettingsPortal(uint scheme);
    ~FakeSettingsPortal() override;

    bool isRegistered() const { return m_registered; }
    /// Stores `scheme` and emits `SettingChanged(group, key, scheme)`.
    void setScheme(uint scheme);
    /// Emits `SettingChanged` for any setting, without changing what `Read` answers.
    void emitSettingChanged(const QString &group, const QString &key, uint value);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_scheme;
};
