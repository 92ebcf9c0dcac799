#include "Main/SettingsPage/HotkeyRecording.h"

void HotkeyRecording::start()
{
    m_listening = true;
    m_pendingModifier.reset();
}

void HotkeyRecording::stop()
{
    m_listening = false;
    m_pendingModifier.reset();
}

HotkeyRecording::KeyDown HotkeyRecording::keyDown(quint16 keyCode, quint64 modifierFlags)
{
    if (!m_listening)
        return {};
    if (keyCode == escapeKey) {
        stop();
        return {true, std::nullopt};
    }
    // Taken as they are: flags the desktop sets with a key (Caps Lock on, the keypad) stay.
    const Hotkey recorded{keyCode, modifierFlags & keptModifiers, false};
    stop();
    return {true, recorded};
}

std::optional<Hotkey> HotkeyRecording::flagsChanged(quint16 keyCode, quint64 flags)
{
    if (!m_listening)
        return std::nullopt;
    if (flags & heldModifiers) {
        if (keyCode >= 54 && keyCode <= 63)
            m_pendingModifier = keyCode;
        return std::nullopt;
    }
    if (!m_pendingModifier)
        return std::nullopt;
    const Hotkey recorded{*m_pendingModifier, Hotkey::flagForModifierKey(*m_pendingModifier), true};
    stop();
    return recorded;
}
