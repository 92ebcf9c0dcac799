#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Settings;

/// The stored global dictation key: a modifier key held alone, or a key pressed with modifiers.
///
/// Key codes and modifier masks are kept in the stored file format's own vocabulary (Right Option is
/// key code 61 with mask 0x80000, whatever the desktop), so a binding survives a change of keyboard
/// backend; the X11 backend translates them.
struct Hotkey
{
    // Modifier flags of the stored mask.
    static constexpr quint64 capsLockFlag = 0x10000;
    static constexpr quint64 shiftFlag = 0x20000;
    static constexpr quint64 controlFlag = 0x40000;
    static constexpr quint64 optionFlag = 0x80000;
    static constexpr quint64 commandFlag = 0x100000;
    static constexpr quint64 numericPadFlag = 0x200000;
    static constexpr quint64 helpFlag = 0x400000;
    static constexpr quint64 functionFlag = 0x800000;

    quint16 keyCode = 61;
    quint64 modifiers = optionFlag;
    bool isModifierOnly = true;

    friend bool operator==(const Hotkey &, const Hotkey &) = default;

    /// Right Option held alone.
    static Hotkey defaultBinding();
    /// The binding in force, read afresh: the stored binding, else the legacy choice, else the default.
    static Hotkey current();
    static Hotkey current(const Settings &settings);

    /// Stores this binding. Does not re-arm any monitor.
    void save() const;
    void save(Settings &settings) const;

    /// The display text, e.g. "⌥ Right Option" or "⇧⌘K".
    QString label() const;
    /// The modifier mask in the classic hot-key service's bits (command 0x100, shift 0x200,
    /// option 0x800, control 0x1000).
    quint32 carbonModifiers() const;

    /// The JSON form: {"keyCode":…, "modifiers":…, "isModifierOnly":…}.
    QByteArray toJson() const;
    /// Nothing unless all three keys are present with the right types and ranges.
    static std::optional<Hotkey> fromJson(const QByteArray &json);

    /// The flag of a modifier key code (54-63); 0 for any other code.
    static quint64 flagForModifierKey(quint16 keyCode);
    /// The text of a virtual key code, or "Key " and the code.
    static QString keyName(quint16 keyCode);
    /// The text of a modifier key code, or "Modifier".
    static QString modifierKeyName(quint16 keyCode);
};
