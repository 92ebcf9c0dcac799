/*
 * Wraps one compiled ICU pattern. Every operation makes its own matcher, so a const instance holds
 * no matching state. When the pattern does not compile, the pointer stays null: contains gives
 * false, count 0, indexIn -1, and the replacements hand back the input text. replaceAllNear tries
 * the expression only at caller-supplied places and expands simple templates itself. Whenever its
 * assumptions fail, it falls back to replaceAll.
 */
#include "Refine/IcuRegex.h"

#include <algorithm>

// Flags are 0, so options such as case-insensitivity must be written inside the pattern. A parse
// failure leaves m_pattern null.
IcuRegex::IcuRegex(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(toIcu(pattern), 0, parseError, status));
    if (U_SUCCESS(status) && compiled)
        m_pattern = std::move(compiled);
}

// Returns a fresh matcher over `text`, so callers never share matching state.
std::unique_ptr<icu::RegexMatcher> IcuRegex::matcher(const icu::UnicodeString &text) const
{
    if (!m_pattern)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(m_pattern->matcher(text, status));
    if (U_FAILURE(status))
        return nullptr;
    return m;
}

// find(from, status) resets the matcher and starts at `from`. An offset past the end gives -1
// without calling ICU.
int IcuRegex::indexIn(const icu::UnicodeString &text, int from) const
{
    auto m = matcher(text);
    if (!m || from > text.length())
        return -1;
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(from, status) || U_FAILURE(status))
        return -1;
    const int32_t start = m->start(status);
    return U_SUCCESS(status) ? start : -1;
}

bool IcuRegex::contains(const QString &text) const
{
    const icu::UnicodeString u = toIcu(text);
    auto m = matcher(u);
    if (!m)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    return m->find(0, status) && U_SUCCESS(status);
}

int IcuRegex::count(const QString &text) const
{
    const icu::UnicodeString u = toIcu(text);
    auto m = matcher(u);
    if (!m)
        return 0;
    int n = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The argument-less find goes on from where the previous match ended, which is why the counted
    // matches never overlap. Any error during the scan makes the count 0.
    while (m->find(status) && U_SUCCESS(status))
        ++n;
    return U_SUCCESS(status) ? n : 0;
}

QString IcuRegex::replaceAll(const QString &text, const QString &replacementTemplate) const
{
    const icu::UnicodeString u = toIcu(text);
    auto m = matcher(u);
    if (!m)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = m->replaceAll(toIcu(replacementTemplate), status);
    if (U_FAILURE(status))
        return text;
    return fromIcu(result);
}

namespace {

// Whether the template is one that replaceAllNear expands itself: every backslash quotes a character
// and every "$" is followed by exactly one digit.
bool isSimpleTemplate(const QString &replacementTemplate)
{
    for (qsizetype i = 0; i < replacementTemplate.size(); ++i) {
        if (replacementTemplate[i] == QLatin1Char('\\')) {
            if (++i == replacementTemplate.size())
                return false;
            continue;
        }
        if (replacementTemplate[i] != QLatin1Char('$'))
            continue;
        // The '$' must be followed by exactly one ASCII digit. "$1" passes, while "$12", a lone
        // trailing "$", and a digit outside ASCII (for which isDigit is also true) do not. A
        // backslash at the very end fails the earlier check.
        if (i + 1 >= replacementTemplate.size() || !replacementTemplate[i + 1].isDigit()
            || replacementTemplate[i + 1].unicode() > u'9'
            || (i + 2 < replacementTemplate.size() && replacementTemplate[i + 2].isDigit()))
            return false;
    }
    return true;
}

} // namespace

QString IcuRegex::replaceAllNear(const QString &text, const std::vector<int> &wordsAt,
                                 const std::function<int(const QString &, int, int)> &matchStart,
                                 const QString &replacementTemplate) const
{
    if (!isSimpleTemplate(replacementTemplate))
        return replaceAll(text, replacementTemplate);
    if (wordsAt.empty())
        return text;
    // Aliases the text without copying. The view lives until the end of this function, so it
    // outlives the matcher.
    const icu::UnicodeString u(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    auto m = matcher(u);
    if (!m)
        return text;
    QString out;
    int last = 0;
    UErrorCode status = U_ZERO_ERROR;
    for (const int at : wordsAt) {
        // Words inside an earlier match belong to no later one.
        if (at < last)
            continue;
        // A start outside [last, at] means there is no match for these words, or a match that
        // would overlap the previous replacement, so that place is skipped.
        const int start = matchStart(text, at, last);
        if (start < last || start > at)
            continue;
        // lookingAt requires a match that begins exactly at `start`. A plain miss moves on to the
        // next place, but an ICU error gives up and returns the text unchanged.
        if (!m->lookingAt(start, status) || U_FAILURE(status)) {
            if (U_FAILURE(status))
                return text;
            continue;
        }
        const int matchBegin = m->start(status);
        const int matchEnd = m->end(status);
        // An empty match would make a scan step on by one; none of the callers' expressions has one.
        if (U_FAILURE(status) || matchBegin != start || matchEnd <= matchBegin)
            return replaceAll(text, replacementTemplate);
        // Copies the unmatched text since the previous match, then expands the template by hand. A
        // backslash emits the next character literally, and "$n" emits group n.
        out += QStringView(text).mid(last, matchBegin - last);
        for (qsizetype i = 0; i < replacementTemplate.size(); ++i) {
            const QChar c = replacementTemplate[i];
            if (c == QLatin1Char('\\') && i + 1 < replacementTemplate.size()) {
                out += replacementTemplate[++i];
            } else if (c == QLatin1Char('$')) {
                // isSimpleTemplate guarantees that a digit follows, so ++i stays in range. A group
                // number beyond the pattern's groups hands the whole job to replaceAll.
                const int group = replacementTemplate[++i].unicode() - u'0';
                if (group > m->groupCount())
                    return replaceAll(text, replacementTemplate);
                const int groupStart = m->start(group, status);
                const int groupEnd = m->end(group, status);
                if (U_FAILURE(status))
                    return text;
                // ICU reports -1 for a group that took no part in the match, and such a group adds
                // nothing.
                if (groupStart >= 0)
                    out += QStringView(text).mid(groupStart, groupEnd - groupStart);
            } else {
                out += c;
            }
        }
        last = matchEnd;
    }
    if (U_FAILURE(status))
        return text;
    // Every replaced match ends after its start, so after any replacement last is above 0. Both
    // being empty therefore means nothing changed, and the original is returned as is.
    if (last == 0 && out.isEmpty())
        return text;
    out += QStringView(text).mid(last);
    return out;
}

QString IcuRegex::escapedPattern(const QString &text)
{
    // A backslash before any other ASCII character that is not a letter or digit is always literal in
    // ICU; before a letter or digit it would start an escape, so those stay bare.
    static const QString special = QStringLiteral("\\*?+[](){}^$|./-#&~\"'!,:;<=>@%`");
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

icu::UnicodeString IcuRegex::toIcu(const QString &text)
{
    // Copies the code units in both directions, so neither result depends on the other object's
    // buffer.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString IcuRegex::fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}
