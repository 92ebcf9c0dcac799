/*
 * Reads, writes and describes the global dictation key. A binding is stored as compact JSON under
 * one setting. current prefers that, then a legacy string choice, then Right Alt held alone, and
 * fromJson checks every field, so a damaged value falls through instead of producing a bogus key.
 * The rest turns a binding into display text through a fixed code-to-name table, and into the
 * classic hot-key service's modifier bits.
 */
#include "Capture/Hotkey/Hotkey.h"

#include "App/Base/Settings.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Codes absent from this table, such as 10 or 52, are not errors: keyName prints them as "Key "
// and the number.
const QHash<quint16, QString> &keyNames()
{
    // Built once, thread-safely (static local), never changed.
    static const QHash<quint16, QString> names = [] {
        QHash<quint16, QString> n;
        const auto add = [&n](quint16 code, const char *text) { n.insert(code, QString::fromUtf8(text)); };
        // A table, laid out as one.
        // clang-format off
        add(0, "A"); add(1, "S"); add(2, "D"); add(3, "F"); add(4, "H"); add(5, "G"); add(6, "Z");
        add(7, "X"); add(8, "C"); add(9, "V"); add(11, "B"); add(12, "Q"); add(13, "W"); add(14, "E");
        add(15, "R"); add(16, "Y"); add(17, "T"); add(18, "1"); add(19, "2"); add(20, "3"); add(21, "4");
        add(22, "6"); add(23, "5"); add(24, "="); add(25, "9"); add(26, "7"); add(27, "-"); add(28, "8");
        add(29, "0"); add(30, "]"); add(31, "O"); add(32, "U"); add(33, "["); add(34, "I"); add(35, "P");
        add(36, "Return"); add(37, "L"); add(38, "J"); add(39, "'"); add(40, "K"); add(41, ";");
        add(42, "\\"); add(43, ","); add(44, "/"); add(45, "N"); add(46, "M"); add(47, ".");
        add(48, "Tab"); add(49, "Space"); add(50, "`"); add(51, "Delete"); add(53, "Escape");
        add(65, "."); add(67, "*"); add(69, "+"); add(71, "Clear"); add(75, "/"); add(76, "Enter");
        add(78, "-"); add(81, "="); add(82, "0"); add(83, "1"); add(84, "2"); add(85, "3"); add(86, "4");
        add(87, "5"); add(88, "6"); add(89, "7"); add(91, "8"); add(92, "9"); add(96, "F5"); add(97, "F6");
        add(98, "F7"); add(99, "F3"); add(100, "F8"); add(101, "F9"); add(103, "F11"); add(105, "F13");
        add(107, "F14"); add(109, "F10"); add(111, "F12"); add(113, "F15"); add(114, "Help");
        add(115, "Home"); add(116, "Page Up"); add(117, "Forward Delete"); add(118, "F4"); add(119, "End");
        add(120, "F2"); add(121, "Page Down"); add(122, "F1"); add(123, "←"); add(124, "→");
        add(125, "↓"); add(126, "↑");
        // clang-format on
        return n;
    }();
    return names;
}

const QLatin1StringView keyCodeKey("keyCode");
const QLatin1StringView modifiersKey("modifiers");
const QLatin1StringView modifierOnlyKey("isModifierOnly");

// A JSON number that is a whole number within [0, max]; what a strict integer decoder accepts.
std::optional<quint64> wholeNumber(const QJsonValue &v, double max)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Written as !(d >= 0) so that NaN fails too; together with the floor test, 3.5 and -1 are
    // rejected and 12.0 is accepted.
    if (!(d >= 0) || d > max || std::floor(d) != d)
        return std::nullopt;
    return static_cast<quint64>(d);
}

} // namespace

Hotkey Hotkey::defaultBinding()
{
    return Hotkey{KeyVocabulary::rightAltKey, optionFlag, true};
}

Hotkey Hotkey::current()
{
    return current(Settings::shared());
}

Hotkey Hotkey::current(const Settings &settings)
{
    if (const auto stored = fromJson(settings.dataValue(Settings::hotkeyBinding)))
        return *stored;
    // Only the exact legacy value "rightCommand" maps to Right Super with the command flag; any
    // other stored choice gets the default.
    if (settings.contains(Settings::hotkeyChoice)
        && settings.stringValue(Settings::hotkeyChoice) == QLatin1String("rightCommand"))
        return Hotkey{KeyVocabulary::rightSuperKey, commandFlag, true};
    return defaultBinding();
}

void Hotkey::save() const
{
    save(Settings::shared());
}

void Hotkey::save(Settings &settings) const
{
    settings.setData(Settings::hotkeyBinding, toJson());
}

QByteArray Hotkey::toJson() const
{
    QJsonObject o;
    o.insert(keyCodeKey, static_cast<int>(keyCode));
    // The mask is written as a double, the type fromJson reads it back as, so any mask within
    // fromJson's bound survives the round trip exactly.
    o.insert(modifiersKey, static_cast<double>(modifiers));
    o.insert(modifierOnlyKey, isModifierOnly);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Hotkey> Hotkey::fromJson(const QByteArray &json)
{
    if (json.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // A missing key gives an undefined value, which is neither a number nor a bool, so it fails
    // here just as a wrong type does; a keyCode of 70000 fails the 16-bit bound.
    const auto code = wholeNumber(o.value(keyCodeKey), 65535);
    const auto mods = wholeNumber(o.value(modifiersKey), 9007199254740992.0); // 2^53: exact in JSON
    const QJsonValue only = o.value(modifierOnlyKey);
    if (!code || !mods || !only.isBool())
        return std::nullopt;
    return Hotkey{static_cast<quint16>(*code), *mods, only.toBool()};
}

quint32 Hotkey::carbonModifiers() const
{
    // Each bit is added at most once, so the sum equals a bitwise OR: shift with option gives
    // 0x200 + 0x800 = 0xA00. The caps lock, numeric pad, help and function flags have no bit here
    // and are dropped.
    quint32 out = 0;
    if (modifiers & commandFlag)
        out += 0x100;
    if (modifiers & shiftFlag)
        out += 0x200;
    if (modifiers & optionFlag)
        out += 0x800;
    if (modifiers & controlFlag)
        out += 0x1000;
    return out;
}

QString Hotkey::label() const
{
    // A modifier-only binding shows just the key's side-specific name; its mask is not spelled
    // out.
    if (isModifierOnly)
        return modifierKeyName(keyCode);
    // Modifiers in the order this desktop writes them: "Ctrl+Alt+Shift+Super+K".
    QString out;
    // For example, control and shift with key code 40 read "Ctrl+Shift+K".
    if (modifiers & controlFlag)
        out += QStringLiteral("Ctrl+");
    if (modifiers & optionFlag)
        out += QStringLiteral("Alt+");
    if (modifiers & shiftFlag)
        out += QStringLiteral("Shift+");
    if (modifiers & commandFlag)
        out += QStringLiteral("Super+");
    if (modifiers & functionFlag)
        out += QStringLiteral("Fn+");
    return out + keyName(keyCode);
}

// Delegates to the shared key vocabulary, so the monitor and the stored format use the same flag
// table.
quint64 Hotkey::flagForModifierKey(quint16 keyCode)
{
    return KeyVocabulary::flagForModifierKey(keyCode);
}

QString Hotkey::keyName(quint16 keyCode)
{
    const auto &names = keyNames();
    const auto it = names.constFind(keyCode);
    if (it != names.constEnd())
        return *it;
    return QStringLiteral("Key ") + QString::number(keyCode);
}

QString Hotkey::modifierKeyName(quint16 keyCode)
{
    using namespace KeyVocabulary;
    // Unlike keyName, there is no numeric fallback: any unlisted code, even a regular key, reads
    // "Modifier".
    switch (keyCode) {
    case rightSuperKey: return QStringLiteral("Right Super");
    case leftSuperKey: return QStringLiteral("Left Super");
    case leftShiftKey: return QStringLiteral("Left Shift");
    case capsLockKey: return QStringLiteral("Caps Lock");
    case leftAltKey: return QStringLiteral("Left Alt");
    case leftControlKey: return QStringLiteral("Left Ctrl");
    case rightShiftKey: return QStringLiteral("Right Shift");
    case rightAltKey: return QStringLiteral("Right Alt");
    case rightControlKey: return QStringLiteral("Right Ctrl");
    case functionKey: return QStringLiteral("Fn");
    default: return QStringLiteral("Modifier");
    }
}
