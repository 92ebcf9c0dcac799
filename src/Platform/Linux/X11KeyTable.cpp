#include "Platform/Linux/X11KeyTable.h"

#include "Platform/KeyVocabulary.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace X11KeyTable {

namespace {

struct Entry
{
    quint16 keyCode;
    quint32 keysym;
};

// The primary keysym of each stored key code: the key in the same place on a US PC keyboard.
// A table, laid out as one.
// clang-format off
constexpr std::array<Entry, 109> primary{{
    {0, XK_a}, {1, XK_s}, {2, XK_d}, {3, XK_f}, {4, XK_h}, {5, XK_g}, {6, XK_z}, {7, XK_x}, {8, XK_c},
    {9, XK_v}, {11, XK_b}, {12, XK_q}, {13, XK_w}, {14, XK_e}, {15, XK_r}, {16, XK_y}, {17, XK_t},
    {18, XK_1}, {19, XK_2}, {20, XK_3}, {21, XK_4}, {22, XK_6}, {23, XK_5}, {24, XK_equal}, {25, XK_9},
    {26, XK_7}, {27, XK_minus}, {28, XK_8}, {29, XK_0}, {30, XK_bracketright}, {31, XK_o}, {32, XK_u},
    {33, XK_bracketleft}, {34, XK_i}, {35, XK_p}, {36, XK_Return}, {37, XK_l}, {38, XK_j},
    {39, XK_apostrophe}, {40, XK_k}, {41, XK_semicolon}, {42, XK_backslash}, {43, XK_comma},
    {44, XK_slash}, {45, XK_n}, {46, XK_m}, {47, XK_period}, {48, XK_Tab}, {49, XK_space},
    {50, XK_grave}, {51, XK_BackSpace}, {53, XK_Escape},
    // Modifier keys.
    {KeyVocabulary::rightSuperKey, XK_Super_R}, {KeyVocabulary::leftSuperKey, XK_Super_L},
    {KeyVocabulary::leftShiftKey, XK_Shift_L}, {KeyVocabulary::capsLockKey, XK_Caps_Lock},
    {KeyVocabulary::leftAltKey, XK_Alt_L}, {KeyVocabulary::leftControlKey, XK_Control_L},
    {KeyVocabulary::rightShiftKey, XK_Shift_R}, {KeyVocabulary::rightAltKey, XK_Alt_R},
    {KeyVocabulary::rightControlKey, XK_Control_R},
    // Keypad.
    {65, XK_KP_Decimal}, {67, XK_KP_Multiply}, {69, XK_KP_Add}, {71, XK_Clear}, {75, XK_KP_Divide},
    {76, XK_KP_Enter}, {78, XK_KP_Subtract}, {81, XK_KP_Equal}, {82, XK_KP_0}, {83, XK_KP_1},
    {84, XK_KP_2}, {85, XK_KP_3}, {86, XK_KP_4}, {87, XK_KP_5}, {88, XK_KP_6}, {89, XK_KP_7},
    {91, XK_KP_8}, {92, XK_KP_9},
    // Function and navigation keys (Help sits where a PC keyboard has Insert).
    {96, XK_F5}, {97, XK_F6}, {98, XK_F7}, {99, XK_F3}, {100, XK_F8}, {101, XK_F9}, {103, XK_F11},
    {105, XK_F13}, {107, XK_F14}, {109, XK_F10}, {111, XK_F12}, {113, XK_F15}, {114, XK_Insert},
    {115, XK_Home}, {116, XK_Prior}, {117, XK_Delete}, {118, XK_F4}, {119, XK_End}, {120, XK_F2},
    {121, XK_Next}, {122, XK_F1}, {123, XK_Left}, {124, XK_Right}, {125, XK_Down}, {126, XK_Up},
    {106, XK_F16}, {64, XK_F17}, {79, XK_F18}, {80, XK_F19}, {90, XK_F20},
}};
// clang-format on

// Further keysyms that the same physical keys produce.
constexpr std::array<Entry, 7> aliases{{
    {KeyVocabulary::rightAltKey, XK_ISO_Level3_Shift}, // AltGr layouts
    {KeyVocabulary::rightAltKey, XK_Meta_R},
    {KeyVocabulary::leftAltKey, XK_Meta_L},
    {114, XK_Help},
    {65, XK_KP_Delete},
    {76, XK_ISO_Enter},
    {48, XK_ISO_Left_Tab},
}};

} // namespace

std::optional<quint32> keysymForKeyCode(quint16 keyCode)
{
    for (const Entry &e : primary) {
        if (e.keyCode == keyCode)
            return e.keysym;
    }
    return std::nullopt;
}

std::optional<quint16> keyCodeForKeysym(quint32 keysym)
{
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    for (const Entry &e : primary) {
        if (e.keysym == keysym)
            return e.keyCode;
    }
    for (const Entry &e : aliases) {
        if (e.keysym == keysym)
            return e.keyCode;
    }
    return std::nullopt;
}

unsigned modifierMaskForFlags(quint64 flags, const ModifierMasks &masks)
{
    unsigned mask = 0;
    if (flags & KeyVocabulary::controlFlag)
        mask |= ControlMask;
    if (flags & KeyVocabulary::shiftFlag)
        mask |= ShiftMask;
    if (flags & KeyVocabulary::optionFlag)
        mask |= masks.alt;
    if (flags & KeyVocabulary::commandFlag)
        mask |= masks.super;
    return mask;
}

quint64 flagsForModifierMask(unsigned state, const ModifierMasks &masks)
{
    quint64 flags = 0;
    if (state & ControlMask)
        flags |= KeyVocabulary::controlFlag;
    if (state & ShiftMask)
        flags |= KeyVocabulary::shiftFlag;
    if (state & LockMask)
        flags |= KeyVocabulary::capsLockFlag;
    if (state & masks.alt)
        flags |= KeyVocabulary::optionFlag;
    if (state & masks.super)
        flags |= KeyVocabulary::commandFlag;
    return flags;
}

} // namespace X11KeyTable
