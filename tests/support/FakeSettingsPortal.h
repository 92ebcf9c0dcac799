#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>

/// The desktop settings portal as a test shows it on its own bus connection: answers `Read` of
/// `org.freedesktop.appearance` `color-scheme` with `scheme`.
class FakeSettingsPortal : public QDBusVirtualObject
{
    Q_OBJECT
public:
    explicit FakeSettingsPortal(uint scheme);
    ~FakeSettingsPortal() override;

    bool isRegistered() const { return m_registered; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_scheme;
};
