#include "Data/Insights/RegexCounter.h"

#include "Refine/IcuRegex.h"

#include <unicode/unistr.h>

namespace {
const icu::UnicodeString &emptyText()
{
    static const icu::UnicodeString empty;
    return empty;
}
} // namespace

RegexCounter::RegexCounter(const QString &pattern)
    : m_regex(std::make_unique<IcuRegex>(pattern))
    , m_matcher(m_regex->matcher(emptyText()))
{
    if (m_matcher)
        m_ascii = AsciiMatcher::forPattern(pattern);
}

RegexCounter::~RegexCounter() = default;
RegexCounter::RegexCounter(RegexCounter &&) noexcept = default;
RegexCounter &RegexCounter::operator=(RegexCounter &&) noexcept = default;

bool RegexCounter::isValid() const
{
    return m_matcher != nullptr;
}

int RegexCounter::count(QStringView text)
{
    return count(text, m_ascii && AsciiMatcher::isAscii(text));
}

int RegexCounter::count(QStringView text, const AsciiWords &words)
{
    if (m_ascii && m_matcher)
        return text.isEmpty() ? 0 : m_ascii->count(text, words);
    return count(text, true);
}

int RegexCounter::count(QStringView text, bool isAscii)
{
    if (!m_matcher || text.isEmpty())
        return 0;
    if (m_ascii && isAscii)
        return m_ascii->count(text);
    // A read-only alias: the text is not copied, and the matcher lets go of it before returning.
    const icu::UnicodeString input(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    int n = countIn(input, status);
    if (U_FAILURE(status)) {
        // ICU stopped part of the way, typically as it could not grow its backtrack stack on a
        // machine short of memory: what it counted so far is not the text's count. A new matcher
        // counts the text again from its start, and serves from then on.
        if (std::unique_ptr<icu::RegexMatcher> fresh = m_regex->matcher(emptyText())) {
            m_matcher = std::move(fresh);
            status = U_ZERO_ERROR;
            n = countIn(input, status);
        }
    }
    return n;
}

int RegexCounter::countIn(const icu::UnicodeString &input, UErrorCode &status)
{
    m_matcher->reset(input);
    int n = 0;
    while (m_matcher->find(status) && U_SUCCESS(status))
        ++n;
    m_matcher->reset(emptyText());
    return n;
}
