/*
 * Implements a key-value store over an INI QSettings file, guarded by one mutex. Every read first
 * syncs with the file, so it sees values written since the last read. Every write syncs straight
 * after and then emits changed with the key name. A key that was never set falls back to
 * defaultValue, and that fallback is never written back to the file.
 */
#include "App/Base/Settings.h"

#include <QLatin1StringView>
#include <QMutexLocker>

namespace {

QString keyName(const char *key)
{
    // Key constants are plain ASCII literals, so reading them as Latin-1 keeps every character
    // unchanged.
    return QString::fromLatin1(key);
}

} // namespace

Settings &Settings::shared()
{
    static Settings instance;
    return instance;
}

// ~/.config/Quillet/Quillet.conf (XDG_CONFIG_HOME honoured).
Settings::Settings()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"), QStringLiteral("Quillet"))
{
}

Settings::Settings(const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_settings(fileName, QSettings::IniFormat)
{
}

QVariant Settings::defaultValue(const char *key)
{
    const QLatin1StringView k(key);
    // Keys are compared by their text, not by pointer, so a key spelled out at the call site
    // matches its constant too.
    if (k == QLatin1StringView(debugAudioDump) || k == QLatin1StringView(clipboardInsteadOfTyping))
        return false;
    if (k == QLatin1StringView(dictationLanguage))
        return QStringLiteral("en-US");
    if (k == QLatin1StringView(cleanupStyle))
        return QStringLiteral("standard");
    if (k == QLatin1StringView(insertionMode))
        return QStringLiteral("paste");
    if (k == QLatin1StringView(inputDeviceUID))
        return QStringLiteral("auto");
    if (k == QLatin1StringView(appearanceMode))
        return QStringLiteral("dark");
    if (k == QLatin1StringView(defaultPage))
        return QStringLiteral("dashboard");
    // These keys have no default and return an invalid QVariant; stringValue turns that into an
    // empty string.
    if (k == QLatin1StringView(customCleanupStyles) || k == QLatin1StringView(hotkeyBinding)
        || k == QLatin1StringView(hotkeyChoice) || k == QLatin1StringView(localModelURL)
        || k == QLatin1StringView(localModelName) || k == QLatin1StringView(chooserFolders))
        return {};
    if (k == QLatin1StringView(newerDatabaseTold))
        return {};
    // Every other key is a boolean that counts as true when never set.
    return true;
}

bool Settings::contains(const char *key) const
{
    QMutexLocker lock(&m_mutex);
    m_settings.sync();
    return m_settings.contains(keyName(key));
}

bool Settings::boolValue(const char *key) const
{
    QMutexLocker lock(&m_mutex);
    m_settings.sync();
    const QVariant v = m_settings.value(keyName(key));
    if (!v.isValid())
        return defaultValue(key).toBool();
    // INI files hand booleans back as text.
    if (v.typeId() == QMetaType::QString) {
        // For example, a stored " True " trims and lowers to "true" and reads as true, while "yes"
        // or "on" read as false.
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("1");
    }
    return v.toBool();
}

QString Settings::stringValue(const char *key) const
{
    QMutexLocker lock(&m_mutex);
    m_settings.sync();
    const QVariant v = m_settings.value(keyName(key));
    if (!v.isValid())
        return defaultValue(key).toString();
    return v.toString();
}

QByteArray Settings::dataValue(const char *key) const
{
    QMutexLocker lock(&m_mutex);
    m_settings.sync();
    // No defaultValue fallback here: an unset key gives an empty byte array.
    return m_settings.value(keyName(key)).toByteArray();
}

void Settings::setBool(const char *key, bool value)
{
    write(key, value);
}

void Settings::setString(const char *key, const QString &value)
{
    write(key, value);
}

void Settings::setData(const char *key, const QByteArray &value)
{
    write(key, value);
}

void Settings::remove(const char *key)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings.remove(keyName(key));
        m_settings.sync();
    }
    // The signal is emitted after the lock is released, so a slot that reads the setting back can
    // take the non-recursive mutex without deadlocking.
    Q_EMIT changed(keyName(key));
}

void Settings::write(const char *key, const QVariant &value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings.setValue(keyName(key), value);
        m_settings.sync();
    }
    Q_EMIT changed(keyName(key));
}
