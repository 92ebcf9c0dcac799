#pragma once

#include "Capture/Hotkey/Hotkey.h"
#include "Main/SettingsPage/HotkeyRecording.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>

#include <functional>

class GlobalKeySource;
class HotkeyMonitor;

/// The field that shows the dictation key and records a new one. A click starts listening ("Press
/// a key…"); the next key pressed in any window of Quillet becomes the binding (see
/// HotkeyRecording), Escape or a second click cancels. Listening goes on while the field's page is
/// hidden and ends only with a recorded key, a cancel or the field's destruction.
///
/// The field keeps no binding of its own: it shows what `setHotkey()` last gave it, and reports a
/// new binding through `onChange`, called on the GUI thread just before listening stops.
///
/// While it listens the global hot key is paused: the armed binding neither fires nor takes its
/// keys away from the window, so recording the same keys again works. When listening ends the
/// monitor is armed again with whatever binding is stored by then.
class HotkeyRecorder : public QAbstractButton
{
    Q_OBJECT
public:
    /// `keys` translates the desktop's key events into stored key codes; null: nothing is ever
    /// recorded (there is no keyboard vocabulary here). `monitor`, when given, is the global hot key
    /// paused while listening.
    HotkeyRecorder(const Hotkey &hotkey, GlobalKeySource *keys, HotkeyMonitor *monitor = nullptr,
                   QWidget *parent = nullptr);
    ~HotkeyRecorder() override;

    std::function<void(const Hotkey &)> onChange;

    void setHotkey(const Hotkey &hotkey);
    const Hotkey &hotkey() const { return m_hotkey; }
    bool isRecording() const { return m_recording.isListening(); }

    QSize sizeHint() const override;
    static constexpr int fieldWidth = 170;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle();
    void start();
    void stop();
    void report(const Hotkey &recorded);
    void refreshText();
    quint64 heldFlags() const;

    Hotkey m_hotkey;
    QPointer<GlobalKeySource> m_keys;
    QPointer<HotkeyMonitor> m_monitor;
    bool m_pausedMonitor = false;
    HotkeyRecording m_recording;
    QSet<quint16> m_heldModifiers;
};
