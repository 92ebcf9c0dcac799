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

    /// Re-arms for the binding now stored: stop (reporting a held key released), reload the
    /// binding, then watch the modifier key or register the combination.
    void start();
    /// Removes everything `start()` installed. A key held at that moment is reported released then,
    /// once: its real release later is not reported again.
    void stop();

    /// Lets go of the keyboard until as many `resume()` calls have come, so that the keys of the
    /// armed binding reach the focused window as typed and fire nothing: the hot-key recorder must
    /// see exactly those keys. A key held when the first pause comes is reported released then, as
    /// `stop()` does. A `start()` meanwhile only takes the binding; `resume()` arms whatever binding
    /// is stored by then, unless `stop()` came last.
    void pause();
    void resume();
    bool isPaused() const { return m_pauses > 0; }

    const Hotkey &hotkey() const { return m_hotkey; }
    bool isKeyDown() const { return m_keyIsDown; }

private:
    void arm();
    void disarm();
    void startModifierMonitor();
    void startCombination();
    void handleModifier(quint16 keyCode, bool active, quint16 want);
    void edge(bool active);
    void release();

    QPointer<GlobalKeySource> m_keys;
    Settings *m_settings;
    Hotkey m_hotkey = Hotkey::defaultBinding();
    bool m_keyIsDown = false;
    bool m_started = false; // start() came after the last stop()
    int m_pauses = 0;
    QMetaObject::Connection m_connection;
};
