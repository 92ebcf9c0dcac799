#include "Data/Insights/AsciiMatchers.h"

namespace {

const QString kCaseless = QStringLiteral("(?i)");
const QString kBoundary = QStringLiteral("\\b");
const QString kSeparatedLead = QStringLiteral("(?i)(^|[\\s,.])(");
const QString kSeparatedTrail = QStringLiteral(")([\\s,.!?]|$)");
const QString kDoubledWord = QStringLiteral("(?i)\\b(\\w+)\\s+\\1\\b");

// ICU's classes restricted to ASCII: \s is White_Space (tab to carriage return, space), \w is
// letters, digits and "_", and "." stops at the line terminators LF, VT, FF and CR.
bool isSpace(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D);
}

constexpr std::array<bool, 128> wordTable()
{
    std::array<bool, 128> table{};
    for (int c = 0; c < 128; ++c)
        table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}

constexpr std::array<bool, 128> kWord = wordTable();

// Callers hand in ASCII text only; the mask keeps a stray unit from reading past the table.
bool isWord(char16_t c)
{
    return kWord[c & 0x7F];
}

bool isLineTerminator(char16_t c)
{
    return c >= 0x0A && c <= 0x0D;
}

char16_t lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool isBoundary(const char16_t *text, qsizetype n, qsizetype at)
{
    const bool before = at > 0 && isWord(text[at - 1]);
    const bool after = at < n && isWord(text[at]);
    return before != after;
}

/// Splits "a|b|c" into phrases; nothing when a phrase holds anything but letters, spaces and ".".
std::optional<QStringList> phrasesOf(QStringView body)
{
    QStringList phrases;
    for (QStringView piece : body.split(u'|')) {
        if (piece.isEmpty())
            return std::nullopt;
        bool ascii = true;
        for (QChar c : piece) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                if (!c.isLetter())
                    return std::nullopt;
                ascii = false;
            } else if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u' ' || u == u'.')) {
                return std::nullopt;
            }
        }
        // A phrase with a non-ASCII letter cannot match ASCII text; it keeps its place for ICU only.
        phrases.append(ascii ? piece.toString().toLower() : QString());
    }
    return phrases;
}

} // namespace

std::optional<AsciiMatcher> AsciiMatcher::forPattern(const QString &pattern)
{
    AsciiMatcher m;
    if (pattern == kDoubledWord) {
        m.m_shape = Shape::doubledWord;
        return m;
    }
    if (pattern.startsWith(kSeparatedLead) && pattern.endsWith(kSeparatedTrail)) {
        const QStringView body = QStringView(pattern).mid(kSeparatedLead.size(), pattern.size() - kSeparatedLead.size()
                                                                                     - kSeparatedTrail.size());
        const auto phrases = phrasesOf(body);
        if (!phrases)
            return std::nullopt;
        m.m_shape = Shape::separatedWords;
        m.setAlternatives(*phrases);
        return m;
    }
    if (!pattern.startsWith(kCaseless))
        return std::nullopt;
    QStringView rest = QStringView(pattern).mid(kCaseless.size());
    if (rest.startsWith(kBoundary)) {
        m.m_leadingBoundary = true;
        rest = rest.mid(kBoundary.size());
    }
    if (rest.endsWith(kBoundary)) {
        m.m_trailingBoundary = true;
        rest.chop(kBoundary.size());
    }
    if (rest.startsWith(u'(') && rest.endsWith(u')'))
        rest = rest.mid(1, rest.size() - 2);
    else if (rest.contains(u'|'))
        return std::nullopt; // an alternation without a group binds differently
    const auto phrases = phrasesOf(rest);
    if (!phrases)
        return std::nullopt;
    m.m_shape = Shape::phrases;
    m.setAlternatives(*phrases);
    m.m_wordStartsOnly = m.m_leadingBoundary;
    for (const std::u16string &alt : m.m_alternatives) {
        if (!alt.empty() && !((alt[0] >= u'a' && alt[0] <= u'z')))
            m.m_wordStartsOnly = false;
    }
    return m;
}

void AsciiWords::find(QStringView text)
{
    m_spans.clear();
    const char16_t *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n) {
        if (!isWord(data[at])) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < n && isWord(data[at]))
            ++at;
        m_spans.push_back({start, at});
    }
}

bool AsciiMatcher::isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool AsciiMatcher::isWordCharacter(char16_t c)
{
    return isWord(c);
}

void AsciiMatcher::setAlternatives(const QStringList &lowerCase)
{
    for (const QString &alt : lowerCase) {
        const int index = int(m_alternatives.size());
        m_alternatives.emplace_back(reinterpret_cast<const char16_t *>(alt.utf16()), size_t(alt.size()));
        if (alt.isEmpty())
            continue;
        const auto fits = [](char16_t want, char16_t c) {
            return want == u'.' ? !isLineTerminator(c) : lower(c) == want;
        };
        const char16_t first = alt[0].unicode();
        if (first >= 0x80 || !isWord(first))
            m_alternativesStartWords = false;
        for (char16_t c = 0; c < 128; ++c) {
            if (!fits(first, c))
                continue;
            m_byFirst[c].push_back(index);
            m_startsAlternative[c] = true;
            for (char16_t d = 0; d < 128; ++d) {
                if (alt.size() == 1 || fits(alt[1].unicode(), d))
                    m_startsPair[c].set(d);
            }
        }
    }
}

bool AsciiMatcher::startsOnWords() const
{
    switch (m_shape) {
    case Shape::phrases: return m_wordStartsOnly;
    case Shape::separatedWords: return m_alternativesStartWords;
    case Shape::doubledWord: return true;
    }
    return false;
}

int AsciiMatcher::count(QStringView text) const
{
    if (!startsOnWords())
        return count(text, AsciiWords());
    static thread_local AsciiWords words;
    words.find(text);
    return count(text, words);
}

int AsciiMatcher::count(QStringView text, const AsciiWords &words) const
{
    const char16_t *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    switch (m_shape) {
    case Shape::phrases: return m_wordStartsOnly ? countPhrasesAtWordStarts(data, n, words) : countPhrases(data, n);
    case Shape::separatedWords:
        return m_alternativesStartWords ? countSeparatedWordsAtWordStarts(data, n, words)
                                        : countSeparatedWords(data, n);
    case Shape::doubledWord: return countDoubledWords(data, n, words);
    }
    return 0;
}

template <typename Accept>
qsizetype AsciiMatcher::firstAlternative(const char16_t *text, qsizetype n, qsizetype at, Accept &&accept) const
{
    if (at >= n)
        return 0;
    for (const int index : m_byFirst[text[at] & 0x7F]) {
        const std::u16string &alt = m_alternatives[size_t(index)];
        const qsizetype len = qsizetype(alt.size());
        if (at + len > n)
            continue;
        bool same = true;
        for (qsizetype i = 1; i < len && same; ++i) {
            const char16_t want = alt[size_t(i)];
            const char16_t got = text[at + i];
            same = want == u'.' ? !isLineTerminator(got) : lower(got) == want;
        }
        if (same && accept(at + len))
            return len;
    }
    return 0;
}

int AsciiMatcher::countPhrases(const char16_t *text, qsizetype n) const
{
    int matches = 0;
    qsizetype at = 0;
    while (at < n) {
        if (!mayStartAt(text, n, at) || (m_leadingBoundary && !isBoundary(text, n, at))) {
            ++at;
            continue;
        }
        const qsizetype len = firstAlternative(
            text, n, at, [&](qsizetype end) { return !m_trailingBoundary || isBoundary(text, n, end); });
        if (len > 0) {
            ++matches;
            at += len;
        } else {
            ++at;
        }
    }
    return matches;
}

int AsciiMatcher::countPhrasesAtWordStarts(const char16_t *text, qsizetype n, const AsciiWords &words) const
{
    // Every alternative starts with a letter after a boundary, so a match can begin only on the
    // first character of a word, and the next one only at a word past its end.
    int matches = 0;
    qsizetype free = 0;
    for (const AsciiWords::Span &word : words.spans()) {
        if (word.start < free || !mayStartAt(text, n, word.start))
            continue;
        const qsizetype len = firstAlternative(
            text, n, word.start, [&](qsizetype end) { return !m_trailingBoundary || isBoundary(text, n, end); });
        if (len > 0) {
            ++matches;
            free = word.start + len;
        }
    }
    return matches;
}

int AsciiMatcher::countSeparatedWords(const char16_t *text, qsizetype n) const
{
    // The word must be followed by a separator (which the match takes) or by the end of the text.
    const auto separatedEnd = [&](qsizetype end) {
        if (end == n)
            return true;
        const char16_t c = text[end];
        return isSpace(c) || c == u',' || c == u'.' || c == u'!' || c == u'?';
    };
    const auto matchLength = [&](qsizetype from) -> qsizetype {
        const qsizetype len = firstAlternative(text, n, from, separatedEnd);
        if (len == 0)
            return 0;
        return from + len < n ? len + 1 : len;
    };
    int matches = 0;
    qsizetype at = 0;
    while (at < n) {
        qsizetype end = 0;
        // "^" is tried before the separator class, and only at the very start.
        if (at == 0) {
            if (const qsizetype len = matchLength(0))
                end = len;
        }
        if (end == 0) {
            const char16_t c = text[at];
            if (isSpace(c) || c == u',' || c == u'.') {
                if (const qsizetype len = matchLength(at + 1))
                    end = at + 1 + len;
            }
        }
        if (end > 0) {
            ++matches;
            at = end;
        } else {
            ++at;
        }
    }
    return matches;
}

int AsciiMatcher::countSeparatedWordsAtWordStarts(const char16_t *text, qsizetype n, const AsciiWords &words) const
{
    // Every alternative begins with a word character, right after the start of the text or a
    // separator (a non-word character): so at a word's start. The separator before it must not be
    // the one the last match took.
    const auto separatedEnd = [&](qsizetype end) {
        if (end == n)
            return true;
        const char16_t c = text[end];
        return isSpace(c) || c == u',' || c == u'.' || c == u'!' || c == u'?';
    };
    int matches = 0;
    qsizetype free = 0;
    for (const AsciiWords::Span &word : words.spans()) {
        const qsizetype at = word.start;
        if (at > 0) {
            const char16_t before = text[at - 1];
            if (at - 1 < free || !(isSpace(before) || before == u',' || before == u'.'))
                continue;
        }
        const qsizetype len = firstAlternative(text, n, at, separatedEnd);
        if (len > 0) {
            ++matches;
            free = at + len < n ? at + len + 1 : at + len;
        }
    }
    return matches;
}

int AsciiMatcher::countDoubledWords(const char16_t *text, qsizetype n, const AsciiWords &words) const
{
    // Only a whole word can be followed by white space, so only whole words are tried; after a
    // match the next try is at a word past the repetition.
    int matches = 0;
    qsizetype free = 0;
    for (const AsciiWords::Span &word : words.spans()) {
        if (word.start < free)
            continue;
        qsizetype next = word.end;
        while (next < n && isSpace(text[next]))
            ++next;
        const qsizetype len = word.end - word.start;
        bool repeated = next > word.end && next + len <= n;
        for (qsizetype i = 0; i < len && repeated; ++i)
            repeated = lower(text[word.start + i]) == lower(text[next + i]);
        if (repeated && (next + len == n || !isWord(text[next + len]))) {
            ++matches;
            free = next + len;
        }
    }
    return matches;
}
