/*
 * Rewrites words of one text to the exact spelling of vocabulary terms. The constructor splits the
 * text once into words, each stored as lower-cased character keys and a consonant skeleton in two
 * shared flat arrays, and indexes the words by their first key. `apply` takes the terms in order
 * and, for each, gathers the windows of the same word count that start with the term's first
 * character or share its skeleton. It tests them by length, edit distance and skeleton, claims the
 * matched words, and then splices every rewrite into the original text at once. Skeleton indexes
 * are built lazily per window length and reused by later terms.
 */
#include "Refine/VocabularyMatcher.h"

#include <algorithm>
#include <optional>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

// Apostrophes count as word characters so that contractions stay one word; every other punctuation
// mark, and all white space, separates words.
bool isWordCharacter(UChar32 c)
{
    return c == U'\'' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isVowel(uint32_t key)
{
    // Every one of these is a single code unit in normal form, so its key is the code unit.
    switch (key) {
    case u'a':
    case u'e':
    case u'i':
    case u'o':
    case u'u':
    case u'á':
    case u'é':
    case u'í':
    case u'ó':
    case u'ú': return true;
    default: return false;
    }
}

bool isAscii(QStringView word)
{
    for (const QChar c : word) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// One step of the skeleton hash: fold the key in by XOR, then multiply. The index and the lookup
// in `windowsWithSkeleton` both use it, so equal skeletons get equal hashes.
uint64_t mix(uint64_t h, uint32_t key)
{
    return (h ^ key) * 1099511628211ull;
}

// NFC form of the text, so that precomposed and decomposed spellings compare equal; if ICU fails
// at any step, the text comes back unchanged.
QString normalized(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    // A read-only alias of the QString's buffer. It is used only within this call, while `text` is
    // alive.
    const icu::UnicodeString u(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    const icu::UnicodeString out = nfc->normalize(u, status);
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

VocabularyMatcher::VocabularyMatcher(const QString &text)
    : m_text(text)
{
    // The key that `windowKeys` puts between words, so that a joined window has the same form as a
    // joined, lower-cased multi-word term.
    m_spaceKey = m_keys.ofCharacter(QStringLiteral(" "), 0, 1);
    // Words are runs of letters, digits and apostrophes.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const int n = int(text.size());
    m_words.reserve(size_t(n / 4 + 1));
    m_keyData.reserve(size_t(n));
    m_skeletonData.reserve(size_t(n));
    int i = 0;
    while (i < n) {
        UChar32 c;
        int next = i;
        // U16_NEXT steps over a whole surrogate pair, so letters outside the BMP are classified as
        // one code point.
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
        word.keysFrom = int(m_keyData.size());
        word.skeletonFrom = int(m_skeletonData.size());
        const QStringView wordText = QStringView(text).mid(start, i - start);
        if (isAscii(wordText)) {
            // Every ASCII unit of a word is a character of its own, its own key once lower-cased, and
            // a letter exactly when it is alphabetic.
            for (const QChar ch : wordText) {
                const char16_t lower = ch.unicode() >= u'A' && ch.unicode() <= u'Z' ? ch.unicode() + 32 : ch.unicode();
                m_keyData.push_back(lower);
                // A consonant goes into the skeleton when it is the word's first one or differs
                // from the last one kept; digits and apostrophes never do.
                if (lower >= u'a' && lower <= u'z' && !isVowel(lower)
                    && (int(m_skeletonData.size()) == word.skeletonFrom || m_skeletonData.back() != lower))
                    m_skeletonData.push_back(lower);
            }
        } else {
            const QString lower = Graphemes::lowercased(wordText.toString());
            const std::vector<uint32_t> keys = m_keys.of(lower);
            const std::vector<uint32_t> skeleton = skeletonOf(lower);
            m_keyData.insert(m_keyData.end(), keys.begin(), keys.end());
            m_skeletonData.insert(m_skeletonData.end(), skeleton.begin(), skeleton.end());
        }
        word.keyCount = int(m_keyData.size()) - word.keysFrom;
        word.skeletonCount = int(m_skeletonData.size()) - word.skeletonFrom;
        // A word is indexed under its first key only, so a window appears in this list when its
        // first word starts with that character.
        if (word.keyCount > 0)
            m_byFirstCharacter[m_keyData[size_t(word.keysFrom)]].push_back(int(m_words.size()));
        m_words.push_back(word);
    }
}

std::vector<uint32_t> VocabularyMatcher::skeletonOf(const QString &lower)
{
    std::vector<uint32_t> out;
    Graphemes::forEach(lower, [&](int start, int length) {
        UChar32 first;
        int at = start;
        U16_NEXT(reinterpret_cast<const char16_t *>(lower.utf16()), at, start + length, first);
        // Graphemes whose first code point is not alphabetic (digits, apostrophes, spaces in a
        // joined term) add nothing to the skeleton.
        if (!u_hasBinaryProperty(first, UCHAR_ALPHABETIC))
            return;
        const uint32_t key = m_keys.ofCharacter(lower, start, length);
        // Example: "mississippi" gives m, s, p, because vowels are skipped and each repeated s or
        // p follows an identical kept key.
        if (isVowel(key) || (!out.empty() && out.back() == key))
            return;
        out.push_back(key);
    });
    return out;
}

// `out` is reused by the caller across windows to avoid reallocating.
void VocabularyMatcher::windowKeys(int first, int n, std::vector<uint32_t> &out) const
{
    out.clear();
    for (int i = first; i < first + n; ++i) {
        if (i > first)
            out.push_back(m_spaceKey);
        out.insert(out.end(), keysOf(i), keysOf(i) + m_words[size_t(i)].keyCount);
    }
}

template <typename Visit>
void VocabularyMatcher::forEachSkeletonKey(int first, int n, Visit visit) const
{
    bool any = false;
    uint32_t last = 0;
    for (int i = first; i < first + n; ++i) {
        const Word &word = m_words[size_t(i)];
        const uint32_t *keys = m_skeletonData.data() + word.skeletonFrom;
        int k = 0;
        // Where the last consonant of one word equals the first of the next, it is visited once.
        // "bill lake" gives b, l, k, matching the skeleton of the single-space term "bill lake".
        // `last` survives words with no consonants.
        if (i > first && word.skeletonCount > 0 && any && last == keys[0])
            k = 1;
        for (; k < word.skeletonCount; ++k) {
            visit(keys[k]);
            last = keys[k];
            any = true;
        }
    }
}

bool VocabularyMatcher::windowSkeletonEquals(int first, int n, const std::vector<uint32_t> &skeleton) const
{
    size_t at = 0;
    bool equal = true;
    forEachSkeletonKey(first, n, [&](uint32_t key) {
        equal = equal && at < skeleton.size() && skeleton[at] == key;
        ++at;
    });
    // Both the per-key checks and the final length check are needed: a visited sequence shorter or
    // longer than `skeleton` must not match.
    return equal && at == skeleton.size();
}

std::vector<int> VocabularyMatcher::windowsWithSkeleton(int n, const std::vector<uint32_t> &skeleton)
{
    auto found = m_bySkeleton.find(n);
    if (found == m_bySkeleton.end()) {
        Index index;
        // A text of 20 words has 20 - n + 1 windows of n words; zero or fewer windows gives an
        // empty index.
        const int windows = std::max(0, int(m_words.size()) - n + 1);
        size_t buckets = 16;
        // The bucket count is a power of two, at least 16 and at least twice the window count, so
        // a mask picks the bucket. For 20 windows it grows 16, 32, 64.
        while (buckets < size_t(windows) * 2)
            buckets *= 2;
        index.head.assign(buckets, -1);
        index.next.assign(size_t(windows), -1);
        index.hash.assign(size_t(windows), 0);
        for (int first = 0; first < windows; ++first) {
            uint64_t h = 1469598103934665603ull;
            bool any = false;
            forEachSkeletonKey(first, n, [&](uint32_t key) {
                h = mix(h, key);
                any = true;
            });
            // A window without consonants has no skeleton to share.
            if (!any)
                continue;
            // Same seed and mix as the lookup below.
            const size_t bucket = size_t(h) & (buckets - 1);
            index.hash[size_t(first)] = h;
            // Pushing at the head makes each chain run from the latest window back to the
            // earliest.
            index.next[size_t(first)] = index.head[bucket];
            index.head[bucket] = first;
        }
        found = m_bySkeleton.emplace(n, std::move(index)).first;
    }
    uint64_t h = 1469598103934665603ull;
    for (const uint32_t key : skeleton)
        h = mix(h, key);
    std::vector<int> out;
    const Index &index = found->second;
    for (int first = index.head[size_t(h) & (index.head.size() - 1)]; first >= 0; first = index.next[size_t(first)]) {
        if (index.hash[size_t(first)] == h && windowSkeletonEquals(first, n, skeleton))
            out.push_back(first);
    }
    // Undoes the chain's back-to-front order, giving the text order that the merge in `apply`
    // relies on.
    std::reverse(out.begin(), out.end());
    return out;
}

QString VocabularyMatcher::windowText(int first, int n) const
{
    QString out;
    for (int i = first; i < first + n; ++i) {
        if (i > first)
            out += QLatin1Char(' ');
        const Word &word = m_words[size_t(i)];
        out += QStringView(m_text).mid(word.start, word.end - word.start);
    }
    return out;
}

// Windows are claimed in `used` as soon as they match, so rewrites never overlap, and earlier
// terms win over later ones.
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
    std::vector<int> starts;
    std::vector<char> sharesSkeleton;
    std::vector<uint32_t> joined;

    for (const QString &term : terms) {
        const QStringList pieces = term.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int n = int(pieces.size());
        // Terms of more than four words, or with more words than the text has, are skipped.
        if (n < 1 || n > 4 || wordCount < n)
            continue;
        // Splitting and rejoining collapses runs of spaces in the term, so "new  york" compares as
        // "new york".
        const QString target = Graphemes::lowercased(pieces.join(QLatin1Char(' ')));
        const std::vector<uint32_t> targetKeys = m_keys.of(target);
        if (targetKeys.empty())
            continue;
        const int targetLength = int(targetKeys.size());
        // Lengths count keys, spaces included. Example: term "colour" has 6 keys and allows 1
        // edit; the word "color" has 5 keys and the same first letter, so it matches and becomes
        // "colour".
        const int maxEdits = targetLength > 9 ? 2 : 1;
        const std::vector<uint32_t> targetSkeleton = skeletonOf(target);
        // Sounding alike needs consonants to compare: a term without any (only vowels or digits)
        // would otherwise claim every short word.
        const bool bySkeleton = targetLength >= 4 && !targetSkeleton.empty();
        std::optional<QString> termNormal;

        // Only windows that start with the term's first character or share its skeleton can match;
        // both lists are in text order, and so is their union. Whether a window shares the skeleton
        // is known from its list.
        starts.clear();
        sharesSkeleton.clear();
        static const std::vector<int> none;
        const auto byFirst = m_byFirstCharacter.find(targetKeys.front());
        const std::vector<int> &sameFirst = byFirst != m_byFirstCharacter.end() ? byFirst->second : none;
        const std::vector<int> sameSkeleton = bySkeleton ? windowsWithSkeleton(n, targetSkeleton) : std::vector<int>();
        // A sorted merge with duplicates taken once. For sameFirst {2, 7} and sameSkeleton {7, 9},
        // starts is {2, 7, 9} and sharesSkeleton is {0, 1, 1}.
        for (size_t i = 0, j = 0; i < sameFirst.size() || j < sameSkeleton.size();) {
            const bool fromFirst =
                i < sameFirst.size() && (j == sameSkeleton.size() || sameFirst[i] <= sameSkeleton[j]);
            const bool fromSkeleton =
                j < sameSkeleton.size() && (i == sameFirst.size() || sameSkeleton[j] <= sameFirst[i]);
            starts.push_back(fromFirst ? sameFirst[i] : sameSkeleton[j]);
            sharesSkeleton.push_back(fromSkeleton);
            i += fromFirst;
            j += fromSkeleton;
        }

        for (size_t s = 0; s < starts.size(); ++s) {
            const int first = starts[s];
            // Starts ascend, so every later window would run past the end too.
            if (first + n > wordCount)
                break;
            bool touched = false;
            // `candidateLength` begins at n - 1 for the joining spaces.
            int candidateLength = n - 1;
            for (int i = first; i < first + n; ++i) {
                touched = touched || used[size_t(i)];
                candidateLength += m_words[size_t(i)].keyCount;
            }
            if (touched)
                continue;
            const int lengthDifference = std::abs(candidateLength - targetLength);
            bool matches = false;
            if (lengthDifference <= maxEdits) {
                const uint32_t *candidate = keysOf(first);
                if (n > 1) {
                    windowKeys(first, n, joined);
                    candidate = joined.data();
                }
                // Equal, or a few edits away with the same first character.
                matches =
                    candidate[0] == targetKeys.front()
                    && Graphemes::withinDistance(candidate, candidateLength, targetKeys.data(), targetLength, maxEdits);
            }
            // The skeleton rescues matches too far apart for edits. "misisipi" (8 keys) against
            // "mississippi" (11 keys) differ by 3, more than the 2 edits allowed, but both
            // skeletons are m, s, p.
            if (!matches && bySkeleton && lengthDifference < 4)
                matches = sharesSkeleton[s];
            if (!matches)
                continue;

            for (int i = first; i < first + n; ++i)
                used[size_t(i)] = 1;
            // Words that already read exactly as the term are kept as they are and not counted; they
            // still belong to this term, so a later, similar term cannot rewrite them.
            const QString text = windowText(first, n);
            if (text == term)
                continue;
            if (!termNormal)
                termNormal = normalized(term);
            if (normalized(text) == *termNormal)
                continue;
            // The range covers the window's first to last word, and the gaps between them are
            // replaced along with the words.
            replacements.push_back({m_words[size_t(first)].start, m_words[size_t(first + n - 1)].end, term});
            // A term is appended once per rewrite, so it can appear more than once.
            outcome.usedTerms.append(term);
        }
    }

    if (replacements.empty()) {
        outcome.text = m_text;
        return outcome;
    }
    // Replacements were collected term by term; splicing needs them in text order. They never
    // overlap, because each word is claimed at most once.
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
    // Text after the last replacement, or all of it when `at` is still 0.
    out += QStringView(m_text).mid(at);
    outcome.text = out;
    return outcome;
}
