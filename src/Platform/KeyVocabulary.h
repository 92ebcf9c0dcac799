#pragma once

#include <QtGlobal>

/// The vocabulary stored key bindings are written in: virtual key codes of a US keyboard and
/// modifier-flag masks. It is a file format (the stored hot key keeps these numbers whatever the
/// desktop), so the names below say which key each code means here; the X11 backend translates.
namespace KeyVocabulary {

// Modifier flags of a stored mask.
inline constexpr quint64 capsLockFlag = 0x10000;
inline constexpr quint64 shiftFlag = 0x20000;
inline constexpr quint64 controlFlag = 0x40000;
/// Alt.
inline constexpr quint64 optionFlag = 0x80000;
/// Super.
inline constexpr quint64 commandFlag = 0x100000;
inline constexpr quint64 numericPadFlag = 0x200000;
inline constexpr quint64 helpFlag = 0x400000;
/// A key this desktop does not have (the Fn/Globe key of other keyboards).
inline constexpr quint64 functionFlag = 0x800000;

// Key codes of the modifier keys.
inline constexpr quint16 rightSuperKey = 54;
inline constexpr quint16 leftSuperKey = 55;
inline constexpr quint16 leftShiftKey = 56;
inline constexpr quint16 capsLockKey = 57;
inline constexpr quint16 leftAltKey = 58;
inline constexpr quint16 leftControlKey = 59;
inline constexpr quint16 rightShiftKey = 60;
inline constexpr quint16 rightAltKey = 61;
inline constexpr quint16 rightControlKey = 62;
inline constexpr quint16 functionKey = 63;

/// The flag a modifier key sets; 0 for any key that is not a modifier.
constexpr quint64 flagForModifierKey(quint16 keyCode)
{
    switch (keyCode) {
    case rightSuperKey:
    case leftSuperKey: return commandFlag;
    case leftShiftKey:
    case rightShiftKey: return shiftFlag;
    case capsLockKey: return capsLockFlag;
    case leftAltKey:
    case rightAltKey: return optionFlag;
    case leftControlKey:
    case rightControlKey: return controlFlag;
    case functionKey: return functionFlag;
    default: return 0;
    }
}

} // namespace KeyVocabulary
