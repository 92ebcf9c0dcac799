#include "Refine/VocabularyMatcher.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace {

bool isWordCharacter(UChar32 c)
{
    return c == U'\'' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isVowel(uint32_t key)
{
    // Every one of these is a single code unit in normal form, so its key is the code unit.
    switch (key) {
    case u'a': case u'e': case u'i': case u'o': case u'u':
    case u'á': case u'é': case u'í': case u'ó': case u'ú':
        return true;
    default:
        return false;
    }
}

QString lowercasedWord(const QString &word)
{
    for (const QChar c : word) {
        if (c.unicode() >= 0x80)
            return Graphemes::lowercased(word);
    }
    return word.toLower();
}

QString normalized(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString u(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    const icu::UnicodeString out = nfc->normalize(u, status);
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

size_t VocabularyMatcher::KeyHash::operator()(const std::vector<uint32_t> &v) const
{
    size_t h = 1469598103934665603ull;
    for (const uint32_t k : v)
        h = (h ^ k) * 1099511628211ull;
    return h;
}

VocabularyMatcher::VocabularyMatcher(const QString &text)
    : m_text(text)
{
    m_spaceKey = m_keys.ofCharacter(QStringLiteral(" "), 0, 1);
    // Words are runs of letters, digits and apostrophes.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const int n = int(text.size());
    m_words.reserve(size_t(n / 4 + 1));
    int i = 0;
    while (i < n) {
        UChar32 c;
        int next = i;
        U16_NEXT(p, next, n, c);
        if (!isWordCharacter(c)) {
            i = next;
            continue;
        }
        const int start = i;
        i = next;
        while (i < n) {
            next = i;
            U16_NEXT(p, next, n, c);
            if (!isWordCharacter(c))
                break;
            i = next;
        }
        Word word;
        word.start = start;
        word.end = i;
        word.text = text.mid(start, i - start);
        const QString lower = lowercasedWord(word.text);
        word.keys = m_keys.of(lower);
        word.skeleton = skeletonOf(lower);
        if (!word.keys.empty())
            m_byFirstCharacter[word.keys.front()].push_back(int(m_words.size()));
        m_words.push_back(std::move(word));
    }
}

std::vector<uint32_t> VocabularyMatcher::skeletonOf(const QString &lower)
{
    std::vector<uint32_t> out;
    Graphemes::forEach(lower, [&](int start, int length) {
        UChar32 first;
        int at = start;
        U16_NEXT(reinterpret_cast<const char16_t *>(lower.utf16()), at, start + length, first);
        if (!u_hasBinaryProperty(first, UCHAR_ALPHABETIC))
            return;
        const uint32_t key = m_keys.ofCharacter(lower, start, length);
        if (isVowel(key) || (!out.empty() && out.back() == key))
            return;
        out.push_back(key);
    });
    return out;
}

std::vector<uint32_t> VocabularyMatcher::windowKeys(int first, int n) const
{
    std::vector<uint32_t> out = m_words[size_t(first)].keys;
    for (int i = first + 1; i < first + n; ++i) {
        out.push_back(m_spaceKey);
        out.insert(out.end(), m_words[size_t(i)].keys.begin(), m_words[size_t(i)].keys.end());
    }
    return out;
}

std::vector<uint32_t> VocabularyMatcher::windowSkeleton(int first, int n) const
{
    std::vector<uint32_t> out = m_words[size_t(first)].skeleton;
    for (int i = first + 1; i < first + n; ++i) {
        const std::vector<uint32_t> &next = m_words[size_t(i)].skeleton;
        auto from = next.begin();
        if (from != next.end() && !out.empty() && out.back() == *from)
            ++from;
        out.insert(out.end(), from, next.end());
    }
    return out;
}

const VocabularyMatcher::Index &VocabularyMatcher::skeletonIndex(int n)
{
    auto found = m_bySkeleton.find(n);
    if (found != m_bySkeleton.end())
        return found->second;
    Index index;
    for (int first = 0; first + n <= int(m_words.size()); ++first) {
        std::vector<uint32_t> skeleton = windowSkeleton(first, n);
        if (!skeleton.empty())
            index[std::move(skeleton)].push_back(first);
    }
    return m_bySkeleton.emplace(n, std::move(index)).first->second;
}

VocabularyMatcher::Outcome VocabularyMatcher::apply(const QList<QString> &terms)
{
    struct Replacement
    {
        int start;
        int end;
        QString term;
    };
    std::vector<Replacement> replacements;
    std::vector<char> used(m_words.size(), 0);
    Outcome outcome;
    const int wordCount = int(m_words.size());

    for (const QString &term : terms) {
        const QStringList pieces = term.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int n = int(pieces.size());
        if (n < 1 || n > 4 || wordCount < n)
            continue;
        const QString target = Graphemes::lowercased(pieces.join(QLatin1Char(' ')));
        const std::vector<uint32_t> targetKeys = m_keys.of(target);
        if (targetKeys.empty())
            continue;
        const int targetLength = int(targetKeys.size());
        const int maxEdits = targetLength > 9 ? 2 : 1;
        const std::vector<uint32_t> targetSkeleton = skeletonOf(target);
        // Sounding alike needs consonants to compare: a term without any (only vowels or digits)
        // would otherwise claim every short word.
        const bool bySkeleton = targetLength >= 4 && !targetSkeleton.empty();
        const QString termNormal = normalized(term);

        // Only windows that start with the term's first character or share its skeleton can match.
        std::vector<int> starts;
        if (auto it = m_byFirstCharacter.find(targetKeys.front()); it != m_byFirstCharacter.end())
            starts = it->second;
        if (bySkeleton) {
            const Index &index = skeletonIndex(n);
            if (auto it = index.find(targetSkeleton); it != index.end())
                starts.insert(starts.end(), it->second.begin(), it->second.end());
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        }

        for (const int first : starts) {
            if (first + n > wordCount)
                break;
            bool touched = false;
            int candidateLength = n - 1;
            for (int i = first; i < first + n; ++i) {
                touched = touched || used[size_t(i)];
                candidateLength += int(m_words[size_t(i)].keys.size());
            }
            if (touched)
                continue;
            const int lengthDifference = std::abs(candidateLength - targetLength);
            bool matches = false;
            if (lengthDifference <= maxEdits) {
                std::vector<uint32_t> joined;
                const std::vector<uint32_t> *candidate = &m_words[size_t(first)].keys;
                if (n > 1) {
                    joined = windowKeys(first, n);
                    candidate = &joined;
                }
                // Equal, or a few edits away with the same first character.
                matches = candidate->front() == targetKeys.front()
                    && Graphemes::withinDistance(candidate->data(), int(candidate->size()), targetKeys.data(),
                                                 targetLength, maxEdits);
            }
            if (!matches && bySkeleton && lengthDifference < 4) {
                matches = n == 1 ? m_words[size_t(first)].skeleton == targetSkeleton
                                 : windowSkeleton(first, n) == targetSkeleton;
            }
            if (!matches)
                continue;

            for (int i = first; i < first + n; ++i)
                used[size_t(i)] = 1;
            // Words that already read exactly as the term are kept as they are and not counted; they
            // still belong to this term, so a later, similar term cannot rewrite them.
            QStringList windowWords;
            for (int i = first; i < first + n; ++i)
                windowWords.append(m_words[size_t(i)].text);
            const QString windowText = windowWords.join(QLatin1Char(' '));
            if (windowText == term || normalized(windowText) == termNormal)
                continue;
            replacements.push_back({m_words[size_t(first)].start, m_words[size_t(first + n - 1)].end, term});
            outcome.usedTerms.append(term);
        }
    }

    if (replacements.empty()) {
        outcome.text = m_text;
        return outcome;
    }
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement &a, const Replacement &b) { return a.start < b.start; });
    QString out;
    out.reserve(m_text.size() + 16);
    int at = 0;
    for (const Replacement &r : replacements) {
        out += QStringView(m_text).mid(at, r.start - at);
        out += r.term;
        at = r.end;
    }
    out += QStringView(m_text).mid(at);
    outcome.text = out;
    return outcome;
}
