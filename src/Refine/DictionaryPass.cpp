#include "Refine/DictionaryPass.h"

#include "Refine/FoldedText.h"
#include "Refine/IcuRegex.h"
#include "Refine/VocabularyMatcher.h"

#include <bitset>
#include <memory>
#include <optional>

namespace {

// A quick "certainly absent" test for correction terms. A case-insensitive match of a term folds to
// the folded term, so the folded term must occur in the folded text; the filter remembers every run
// of one, two and three folded code units (hashed) and rules a term out as soon as one of its runs is
// missing. After a replacement it only learns the runs around the new text: a superset stays sound.
class GramFilter
{
public:
    explicit GramFilter(QStringView folded) { learn(folded); }

    void learn(QStringView folded)
    {
        const char16_t *p = folded.utf16();
        const qsizetype n = folded.size();
        for (qsizetype i = 0; i < n; ++i) {
            m_bits.set(hash(p + i, 1));
            if (i + 1 < n)
                m_bits.set(hash(p + i, 2));
            if (i + 2 < n)
                m_bits.set(hash(p + i, 3));
        }
    }

    bool mayContain(const QString &foldedTerm) const
    {
        const char16_t *p = reinterpret_cast<const char16_t *>(foldedTerm.utf16());
        const qsizetype n = foldedTerm.size();
        if (n < 3)
            return n == 0 || m_bits.test(hash(p, int(n)));
        for (qsizetype i = 0; i + 2 < n; ++i) {
            if (!m_bits.test(hash(p + i, 3)))
                return false;
        }
        return true;
    }

private:
    static constexpr size_t bits = size_t(1) << 18;
    static size_t hash(const char16_t *p, int length)
    {
        uint64_t key = uint64_t(length) << 48;
        for (int i = 0; i < length; ++i)
            key |= uint64_t(p[i]) << (16 * i);
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 46) & (bits - 1);
    }

    std::bitset<bits> m_bits;
};

int backOneCodePoint(const QString &text, int at)
{
    if (at <= 0)
        return 0;
    --at;
    if (at > 0 && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        --at;
    return at;
}

int forwardOneCodePoint(const QString &text, int at)
{
    if (at >= text.size())
        return int(text.size());
    ++at;
    if (at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        ++at;
    return at;
}

// The text with every range replaced by the literal replacement; the filter learns the text around
// each one.
QString rewrite(const QString &text, const std::vector<std::pair<int, int>> &ranges, const QString &replacement,
                GramFilter &filter)
{
    QString out;
    out.reserve(text.size() + qsizetype(ranges.size()) * replacement.size());
    std::vector<std::pair<int, int>> placed;
    int last = 0;
    for (const auto &[start, end] : ranges) {
        out += QStringView(text).mid(last, start - last);
        placed.emplace_back(int(out.size()), int(out.size() + replacement.size()));
        out += replacement;
        last = end;
    }
    out += QStringView(text).mid(last);
    for (const auto &[start, end] : placed) {
        // A run of three folded units reaches at most two code points beyond the new text.
        const int from = backOneCodePoint(out, backOneCodePoint(out, start));
        const int to = forwardOneCodePoint(out, forwardOneCodePoint(out, end));
        filter.learn(FoldedText::fold(QStringView(out).mid(from, to - from)));
    }
    return out;
}

// Every match of the expression, left to right without overlap, as a full scan finds them.
std::vector<std::pair<int, int>> scanMatches(const QString &pattern, const QString &text)
{
    std::vector<std::pair<int, int>> ranges;
    const IcuRegex expression(pattern);
    const icu::UnicodeString u(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    auto matcher = expression.matcher(u);
    if (!matcher)
        return ranges;
    UErrorCode status = U_ZERO_ERROR;
    int last = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int start = matcher->start(status);
        const int end = matcher->end(status);
        if (U_FAILURE(status) || start < last || end < start)
            return {};
        ranges.emplace_back(start, end);
        last = end;
    }
    return U_SUCCESS(status) ? ranges : std::vector<std::pair<int, int>>{};
}

// The same matches, tried only where the folded term occurs. The expression is the term as a
// case-insensitive literal between word boundaries, and such a literal matches exactly where the
// full folding of the text's code points from there on spells the folded term: every place a scan
// would match is among these, and the expression decides at each (word boundaries included, which
// see the text before the place). A place inside an earlier match is skipped, as a scan resumes
// after it.
std::vector<std::pair<int, int>> placeMatches(const QString &pattern, const QString &text, const FoldedText &folded,
                                              const QString &foldedTerm)
{
    std::vector<std::pair<int, int>> ranges;
    std::optional<IcuRegex> expression;
    const icu::UnicodeString u(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    std::unique_ptr<icu::RegexMatcher> matcher;
    int last = 0;
    bool failed = false;
    folded.forEachOccurrence(foldedTerm, [&](int at) {
        if (failed || at < last)
            return;
        if (!matcher) {
            // Compiled only for a term that occurs.
            expression.emplace(pattern);
            matcher = expression->matcher(u);
            if (!matcher) {
                failed = true;
                return;
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        if (!matcher->lookingAt(at, status) || U_FAILURE(status))
            return;
        const int start = matcher->start(status);
        const int end = matcher->end(status);
        if (U_FAILURE(status) || start != at || end <= start) {
            failed = true;
            return;
        }
        ranges.emplace_back(start, end);
        last = end;
    });
    return failed ? std::vector<std::pair<int, int>>{} : ranges;
}

} // namespace

DictionaryPass::Result DictionaryPass::apply(const QString &text, const QList<Rule> &rules)
{
    Result result{text, 0, {}};
    if (rules.isEmpty())
        return result;

    // Corrections: each rule on the output of the earlier ones.
    std::unique_ptr<FoldedText> folded;
    std::unique_ptr<GramFilter> filter;
    for (const Rule &rule : rules) {
        // An empty term would match at every word boundary and spray the replacement through the text.
        if (!rule.isCorrection() || rule.term.isEmpty())
            continue;
        if (!folded) {
            folded = std::make_unique<FoldedText>(result.text);
            filter = std::make_unique<GramFilter>(FoldedText::fold(result.text));
        }
        const QString foldedTerm = FoldedText::fold(rule.term);
        if (!filter->mayContain(foldedTerm))
            continue;
        const QString pattern = QStringLiteral("(?i)\\b") + IcuRegex::escapedPattern(rule.term) + QStringLiteral("\\b");
        const std::vector<std::pair<int, int>> ranges = FoldedText::comparesAsString(foldedTerm)
                                                            ? placeMatches(pattern, result.text, *folded, foldedTerm)
                                                            : scanMatches(pattern, result.text);
        if (ranges.empty())
            continue;
        const QString replaced = rewrite(result.text, ranges, *rule.replacement, *filter);
        if (replaced != result.text) {
            folded->replace(ranges, *rule.replacement, replaced);
            result.text = replaced;
            result.corrections += 1;
            result.usedTerms.append(rule.term);
        }
    }

    // Vocabulary: approximate matches against the words of the corrected text.
    QList<QString> vocabulary;
    for (const Rule &rule : rules) {
        if (!rule.isCorrection())
            vocabulary.append(rule.term);
    }
    if (vocabulary.isEmpty())
        return result;
    VocabularyMatcher matcher(result.text);
    const VocabularyMatcher::Outcome outcome = matcher.apply(vocabulary);
    if (!outcome.usedTerms.isEmpty()) {
        result.text = outcome.text;
        result.corrections += int(outcome.usedTerms.size());
        result.usedTerms += outcome.usedTerms;
    }
    return result;
}
