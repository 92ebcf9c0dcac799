#pragma once

#include <QtGlobal>

#include <optional>

/// The one translation between the stored hot-key vocabulary (virtual key codes of the US layout,
/// modifier-flag masks) and X11 (keysyms, modifier masks). Both directions use the same table, so a
/// key recorded on this desktop maps back to the key it came from.
namespace X11KeyTable {

/// Where the X server put Alt, Super and Num Lock among its modifier bits (Mod1…Mod5).
struct ModifierMasks
{
    unsigned alt = 1u << 3;     // Mod1
    unsigned super = 1u << 6;   // Mod4
    unsigned numLock = 1u << 4; // Mod2
};

/// The keysym to grab or synthesize for a stored key code; nothing when the key has no X equivalent
/// (the Globe key, for one).
std::optional<quint32> keysymForKeyCode(quint16 keyCode);
/// The stored key code of a keysym (either case of a letter, AltGr as Right Alt); nothing when
/// the stored vocabulary has no code for it.
std::optional<quint16> keyCodeForKeysym(quint32 keysym);

/// X modifier mask for the control, Alt (option), shift and Super (command) flags of `flags` (the others, such as
/// caps lock and function, have no part in a key combination).
unsigned modifierMaskForFlags(quint64 flags, const ModifierMasks &masks);
/// Stored flags for an X modifier state (caps lock included).
quint64 flagsForModifierMask(unsigned state, const ModifierMasks &masks);

} // namespace X11KeyTable
