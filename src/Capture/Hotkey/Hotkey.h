#pragma once

#include "Platform/KeyVocabulary.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Settings;

/// The stored global dictation key: a modifier key held alone, or a key pressed with modifiers.
///
/// Key codes and modifier masks are kept in the stored file format's own vocabulary (Right Alt is
/// key code 61 with mask 0x80000, whatever the desktop), so a binding survives a change of keyboard
/// backend; the X11 backend translates them.
struct Hotkey
{
    // Modifier flags of the stored mask.
    static constexpr quint64 capsLockFlag = KeyVocabulary::capsLockFlag;
    static constexpr quint64 shiftFlag = KeyVocabulary::shiftFlag;
    static constexpr quint64 controlFlag = KeyVocabulary::controlFlag;
    static constexpr quint64 optionFlag = KeyVocabulary::optionFlag;
    static constexpr quint64 commandFlag = KeyVocabulary::commandFlag;
    static constexpr quint64 numericPadFlag = KeyVocabulary::numericPadFlag;
    static constexpr quint64 helpFlag = KeyVocabulary::helpFlag;
    static constexpr quint64 functionFlag = KeyVocabulary::functionFlag;

    quint16 keyCode = KeyVocabulary::rightAltKey;
    quint64 modifiers = optionFlag;
    bool isModifierOnly = true;

    friend bool operator==(const Hotkey &, const Hotkey &) = default;

    /// Right Alt held alone.
    static Hotkey defaultBinding();
    /// The binding in force, read afresh: the stored binding, else the legacy choice, else the default.
    static Hotkey current();
    static Hotkey current(const Settings &settings);

    /// Stores this binding. Does not re-arm any monitor.
    void save() const;
    void save(Settings &settings) const;

    /// The display text, e.g. "Right Alt" or "Shift+Super+K".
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
