/*
 * Converts between an argument list and the text of a desktop entry's Exec value in two layers.
 * encode quotes each argument, escaping `"`, `` ` ``, `$` and `\` and doubling `%`, then escapes
 * the joined line as a desktop-entry string. decode first removes that string escape with
 * unescapeString and then splits the result into quoted runs, bare words and field codes. So
 * decode takes the layers off in the reverse order encode puts them on.
 */
#include "Platform/Linux/DesktopExec.h"

namespace DesktopExec {

namespace {

// Characters that need the argument quoted, per the Desktop Entry rules.
bool isReserved(QChar c)
{
    // Only consulted for characters outside double quotes; space and `"` are handled by decode
    // before this test and never reach it.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

QString escapeString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only backslash and three control characters are escaped. A space stays literal: `\s` is
        // accepted on reading but never written.
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Returns nothing for a backslash at the very end, or for one followed by anything but `\`, `n`,
// `t`, `r` or `s`. `\s` becomes a space, which decode then treats as a separator like any other.
std::optional<QString> unescapeString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text.at(i).unicode()) {
        case u'\\': out += u'\\'; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u's': out += u' '; break;
        default: return std::nullopt;
        }
    }
    return out;
}

} // namespace

// For the argument `C:\x` the inner quoting gives `"C:\\x"`, and escapeString doubles both
// backslashes to give `"C:\\\\x"`. For `50%` the result is `"50%%"`. Every argument is quoted,
// even one with no reserved characters.
QString encode(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments) {
        QString arg;
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                arg += u'\\';
            arg += c;
            if (c == u'%')
                arg += u'%';
        }
        quoted += u'"' + arg + u'"';
    }
    return escapeString(quoted.join(u' '));
}

std::optional<QStringList> decode(const QString &value)
{
    const std::optional<QString> text = unescapeString(value);
    if (!text)
        return std::nullopt;
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool fieldCodeOnly = false; // an argument made only of a field code goes away entirely
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        // Only a space ends a word, so `"a"b` runs together into one argument `ab`.
        if (c == u' ') {
            if (inArgument && !fieldCodeOnly)
                arguments += current;
            current.clear();
            inArgument = false;
            fieldCodeOnly = false;
            continue;
        }
        if (c == u'"') {
            inArgument = true;
            fieldCodeOnly = false;
            // Inside quotes a backslash may escape only the four quoted-escape characters. Both
            // `%%` and a lone `%` give one literal `%`, so field codes are never recognised here.
            for (++i;; ++i) {
                if (i >= text->size())
                    return std::nullopt;
                const QChar q = text->at(i);
                if (q == u'"')
                    break;
                if (q == u'\\') {
                    if (++i >= text->size())
                        return std::nullopt;
                    const QChar e = text->at(i);
                    if (e != u'"' && e != u'`' && e != u'$' && e != u'\\')
                        return std::nullopt;
                    current += e;
                } else if (q == u'%') {
                    if (i + 1 < text->size() && text->at(i + 1) == u'%')
                        ++i;
                    current += u'%';
                } else {
                    current += q;
                }
            }
            continue;
        }
        // Outside quotes `%%` is a literal percent, and any other code is dropped. When the code
        // opens a word, as in a bare `%U`, the whole word is left out unless more characters
        // follow: `%fabc` still yields `abc`.
        if (c == u'%') {
            if (i + 1 >= text->size())
                return std::nullopt;
            const QChar code = text->at(++i);
            if (code == u'%') {
                current += u'%';
                fieldCodeOnly = false;
            } else if (!inArgument) {
                fieldCodeOnly = true;
            }
            inArgument = true;
            continue;
        }
        if (isReserved(c))
            return std::nullopt;
        current += c;
        inArgument = true;
        fieldCodeOnly = false;
    }
    // The last word has no trailing space to push it.
    if (inArgument && !fieldCodeOnly)
        arguments += current;
    return arguments;
}

} // namespace DesktopExec
