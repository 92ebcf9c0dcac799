#include "Main/SettingsPage/HotkeyRecording.h"

void HotkeyRecording::start()
{
    m_listening = true;
    m_pendingModifier.reset();
    m_otherKeyHeld = false;
}

void HotkeyRecording::stop()
{
    m_listening = false;
    m_pendingModifier.reset();
    m_otherKeyHeld = false;
}

HotkeyRecording::KeyDown HotkeyRecording::keyDown(std::optional<quint16> keyCode, quint64 modifierFlags)
{
    if (!m_listening)
        return {};
    if (!keyCode) {
        // The modifiers held were meant for this key, not to be bound alone as they come up.
        m_pendingModifier.reset();
        m_otherKeyHeld = (modifierFlags & heldModifiers) != 0;
        return {true, std::nullopt};
    }
    if (*keyCode == escapeKey) {
        stop();
        return {true, std::nullopt};
    }
    // Taken as they are: flags the desktop sets with a key (Caps Lock on, the keypad) stay.
    const Hotkey recorded{*keyCode, modifierFlags & keptModifiers, false};
    stop();
    return {true, recorded};
}

std::optional<Hotkey> HotkeyRecording::flagsChanged(quint16 keyCode, quint64 flags)
{
    if (!m_listening)
        return std::nullopt;
    if (flags & heldModifiers) {
        if (keyCode >= 54 && keyCode <= 63 && !m_otherKeyHeld)
            m_pendingModifier = keyCode;
        return std::nullopt;
    }
    // All modifiers are up: the next one pressed may stand alone again.
    m_otherKeyHeld = false;
    if (!m_pendingModifier)
        return std::nullopt;
    const Hotkey recorded{*m_pendingModifier, Hotkey::flagForModifierKey(*m_pendingModifier), true};
    stop();
    return recorded;
}
