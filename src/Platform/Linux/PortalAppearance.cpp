/*
 * Follows the desktop's colour-scheme preference through the XDG desktop portal's Settings
 * interface. The constructor subscribes to SettingChanged and then reads the current value
 * asynchronously, and both paths end in apply, which emits changed only when the dark flag flips.
 * m_answered records that the first read has finished or could not be made.
 */
#include "Platform/Linux/PortalAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one variant, older ones in two.
QVariant unwrap(QVariant value)
{
    // Each pass strips one QDBusVariant layer, at most three, so a Read reply holding
    // variant(variant(1)) becomes 1.
    for (int i = 0; i < 3 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalAppearance::PortalAppearance(const QDBusConnection &bus, QObject *parent)
    : DesktopAppearance(parent)
    , m_bus(bus)
{
    // With no bus, no answer can come, so the read counts as answered at once and m_dark keeps its
    // initial value.
    if (!m_bus.isConnected()) {
        m_answered = true;
        return;
    }
    // Subscribed before the first read, so a change made while the read is under way is not lost.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusMessage reply = w->reply();
        // This is set even for an error reply or a timeout, so the first read always ends as
        // answered.
        m_answered = true;
        if (reply.type() == QDBusMessage::ReplyMessage)
            apply(reply.arguments().value(0));
        w->deleteLater();
    });
}

void PortalAppearance::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        apply(value.variant());
}

void PortalAppearance::apply(const QVariant &value)
{
    const QVariant scheme = unwrap(value);
    bool ok = false;
    const uint code = scheme.toUInt(&ok);
    // Under the portal's convention, 1 means prefer dark. Any other number, or a value that is not
    // a number, counts as light.
    const bool dark = ok && code == 1;
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}
