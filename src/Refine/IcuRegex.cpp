#include "Refine/IcuRegex.h"

IcuRegex::IcuRegex(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(toIcu(pattern), 0, parseError, status));
    if (U_SUCCESS(status) && compiled)
        m_pattern = std::move(compiled);
}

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
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString IcuRegex::fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}
