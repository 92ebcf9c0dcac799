#pragma once

#include "Capture/Hotkey/Hotkey.h"

#include <optional>

/// What the hot-key recorder makes of the keys it sees while listening, in the stored key
/// vocabulary. The next key decides: a modifier pressed and released on its own records that
/// modifier alone; any other key records itself with the modifiers held; Escape cancels.
///
/// A modifier counts only while a held modifier (Shift, Control, Alt, Super or Fn, not Caps Lock)
/// is down; the one whose event came last while one was still down is the one recorded. Any other
/// key going down ends that candidate: a combination is never stored as its lone modifier.
class HotkeyRecording
{
public:
    /// The modifiers that count as held.
    static constexpr quint64 heldModifiers = 0x9E0000;
    /// The part of a key's modifier flags a combination keeps.
    static constexpr quint64 keptModifiers = 0xFFFF0000;
    static constexpr quint16 escapeKey = 53;

    /// What one key-down did.
    struct KeyDown
    {
        bool consumed = false;          ///< the key must not reach the window
        std::optional<Hotkey> recorded; ///< the new binding, when this key made one
    };

    bool isListening() const { return m_listening; }
    void start();
    void stop();

    /// A key (not a modifier) went down with `modifierFlags` in force. Without a `keyCode` (a key
    /// the stored vocabulary cannot name) nothing can be recorded: the key is consumed and
    /// listening goes on.
    KeyDown keyDown(std::optional<quint16> keyCode, quint64 modifierFlags);
    /// A modifier key went down or up; `flags` are the modifier flags in force after it. The event
    /// itself always goes on to the window. Returns the binding when this release recorded one.
    std::optional<Hotkey> flagsChanged(quint16 keyCode, quint64 flags);

private:
    bool m_listening = false;
    std::optional<quint16> m_pendingModifier;
    bool m_otherKeyHeld = false; // a key without a code went down since all modifiers were last up
};
