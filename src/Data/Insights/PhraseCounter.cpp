#include "Data/Insights/PhraseCounter.h"

#include "Data/Insights/AsciiMatchers.h"
#include "Refine/IcuRegex.h"

namespace {

bool isWord(char16_t c)
{
    return AsciiMatcher::isWordCharacter(c);
}

char16_t lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

/// Lower-case letters and single spaces, a letter at either end: the shape the one-pass scan knows.
bool isScannable(const QString &phrase)
{
    if (phrase.isEmpty())
        return false;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        const char16_t c = lower(phrase[i].unicode());
        const bool letter = c >= u'a' && c <= u'z';
        const bool innerSpace = c == u' ' && i > 0 && i + 1 < phrase.size() && phrase[i - 1] != u' ';
        if (!letter && !innerSpace)
            return false;
    }
    return true;
}

} // namespace

PhraseCounter::PhraseCounter(const QStringList &phrases)
{
    m_phrases.reserve(size_t(phrases.size()));
    for (const QString &phrase : phrases) {
        Phrase p{RegexCounter(QStringLiteral("(?i)\\b") + IcuRegex::escapedPattern(phrase) + QStringLiteral("\\b")),
                 {}};
        if (p.regex.isValid() && isScannable(phrase)) {
            const QString lowered = phrase.toLower();
            p.ascii.assign(reinterpret_cast<const char16_t *>(lowered.utf16()), size_t(lowered.size()));
            m_byFirst[p.ascii.front()].push_back(int(m_phrases.size()));
        }
        m_phrases.push_back(std::move(p));
    }
    m_nextFree.resize(m_phrases.size());
}

void PhraseCounter::count(QStringView text, std::vector<int> &counts)
{
    counts.assign(m_phrases.size(), 0);
    const bool ascii = AsciiMatcher::isAscii(text);
    for (size_t i = 0; i < m_phrases.size(); ++i) {
        if (!ascii || m_phrases[i].ascii.empty())
            counts[i] = m_phrases[i].regex.count(text, ascii);
    }
    if (ascii)
        countAscii(text, counts);
}

void PhraseCounter::countAscii(QStringView text, std::vector<int> &counts)
{
    // Each phrase starts with a letter after a boundary, so a match can begin only where a word
    // begins. Walking the words once and trying every phrase there counts what one walk per phrase
    // would: a phrase's next match is looked for only past the end of its last one.
    std::fill(m_nextFree.begin(), m_nextFree.end(), 0);
    const char16_t *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n) {
        if (!isWord(data[at])) {
            ++at;
            continue;
        }
        for (const int index : m_byFirst[lower(data[at]) & 0x7F]) {
            const std::u16string &phrase = m_phrases[size_t(index)].ascii;
            const qsizetype len = qsizetype(phrase.size());
            if (at < m_nextFree[size_t(index)] || at + len > n)
                continue;
            bool same = true;
            for (qsizetype i = 1; i < len && same; ++i)
                same = lower(data[at + i]) == phrase[size_t(i)];
            if (same && (at + len == n || !isWord(data[at + len]))) {
                ++counts[size_t(index)];
                m_nextFree[size_t(index)] = at + len;
            }
        }
        while (at < n && isWord(data[at]))
            ++at;
    }
}
