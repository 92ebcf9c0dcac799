#pragma once

#include <QObject>

#include <optional>

/// Global keyboard watching for the dictation hot key, in the stored hot-key vocabulary (virtual
/// key codes 0-127, modifier keys 54-63, modifier-flag masks such as option 0x80000).
///
/// Signals are emitted on the GUI thread, in the order the keys went down and up.
class GlobalKeySource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalKeySource() override = default;

    /// Starts reporting every change of the modifier keys, whichever window has the focus. False
    /// (with the reason in `lastError()`) when that cannot be watched here.
    virtual bool watchModifiers() = 0;
    /// Registers `keyCode` pressed with exactly `modifiers` as a global combination. Returns 0 on
    /// success, else a non-zero status (for instance when another program holds the combination).
    virtual int grabCombination(quint16 keyCode, quint64 modifiers) = 0;
    /// Undoes `watchModifiers()` and `grabCombination()` before it returns: no key stays taken from
    /// the focused window, even a combination held down at that moment. Nothing is emitted for the
    /// keys down then: what letting go of them means is the caller's to report. Their release may
    /// still be emitted later, when the keys are watched again by then.
    virtual void stop() = 0;
    /// Why the last call failed, empty when it did not.
    virtual QString lastError() const = 0;

    /// The stored key code for a native key of a Qt key event (`QKeyEvent::nativeVirtualKey()`), for
    /// the hot-key recorder; nothing for a key the stored vocabulary has no code for.
    virtual std::optional<quint16> keyCodeForNativeKey(quint32 nativeVirtualKey) const = 0;
    /// The stored modifier-flag mask for native modifiers (`QKeyEvent::nativeModifiers()`).
    virtual quint64 modifierFlagsForNative(quint32 nativeModifiers) const = 0;

Q_SIGNALS:
    /// A modifier key went down or up; `flags` are the modifier flags in force after the change.
    void modifierFlagsChanged(quint16 keyCode, quint64 flags);
    /// The registered combination went down (`pressed`) or up. Keyboard auto-repeat is not reported.
    void combinationEvent(bool pressed);
};
