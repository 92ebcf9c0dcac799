#pragma once

#include "Capture/Hotkey/Hotkey.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class GlobalKeySource;
class Settings;

/// Watches the global dictation key and reports its press and release edges. It only reports:
/// what a press means (hold to talk, tap to toggle) is the dictation controller's business.
///
/// GUI thread only. `onPress` and `onRelease` are called synchronously from the key source's
/// signals, in the order the keys went down and up.
class HotkeyMonitor : public QObject
{
    Q_OBJECT
public:
    /// `keys` may be null (no global keyboard here): the monitor then arms to nothing.
    explicit HotkeyMonitor(GlobalKeySource *keys, Settings *settings = nullptr, QObject *parent = nullptr);
    ~HotkeyMonitor() override;

    std::function<void()> onPress;
    std::function<void()> onRelease;

    /// Re-arms for the binding now stored: stop, reload the binding, then watch the modifier key or
    /// register the combination.
    void start();
    /// Removes everything `start()` installed and forgets a held key without reporting a release.
    void stop();

    const Hotkey &hotkey() const { return m_hotkey; }
    bool isKeyDown() const { return m_keyIsDown; }

private:
    void startModifierMonitor();
    void startCombination();
    void handleModifier(quint16 keyCode, bool active, quint16 want);
    void edge(bool active);

    QPointer<GlobalKeySource> m_keys;
    Settings *m_settings;
    Hotkey m_hotkey = Hotkey::defaultBinding();
    bool m_keyIsDown = false;
    QMetaObject::Connection m_connection;
};
