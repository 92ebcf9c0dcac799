#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The `Exec` key of a desktop entry, written and read by the Desktop Entry rules: each argument
/// in double quotes with `"`, `` ` ``, `$` and `\` escaped inside them, `%` doubled (a lone `%`
/// starts a field code), and the whole value escaped once more as a desktop-entry string
/// (backslash doubled, line breaks and tabs as `\n`, `\t`). A path with spaces, quotes, `%` or
/// backslashes then still names the same program.
namespace DesktopExec {

/// The value of the key (without "Exec=") that runs `arguments`.
QString encode(const QStringList &arguments);
/// The arguments of a value; nothing for one that is not well formed (an unclosed quote, a
/// reserved character outside quotes, a stray escape). Field codes (%f, %U, ...) are dropped.
std::optional<QStringList> decode(const QString &value);

} // namespace DesktopExec
