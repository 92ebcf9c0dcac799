#include "Refine/DictionaryPass.h"

#include "Refine/IcuRegex.h"
#include "Refine/VocabularyMatcher.h"

#include <unicode/unistr.h>

#include <bitset>
#include <memory>

namespace {

// A quick "certainly absent" test for correction terms. A case-insensitive match of a term folds to
// the folded term, so the folded term must occur in the folded text; the filter remembers every run
// of three folded code units (hashed) and rules a term out as soon as one of its runs is missing.
class FoldedText
{
public:
    explicit FoldedText(const QString &text) { reset(text); }

    void reset(const QString &text)
    {
        m_folded = fold(text);
        m_grams.reset();
        const char16_t *p = reinterpret_cast<const char16_t *>(m_folded.utf16());
        for (qsizetype i = 0; i + 2 < m_folded.size(); ++i)
            m_grams.set(hash(p + i));
    }

    bool mayContain(const QString &foldedTerm) const
    {
        if (foldedTerm.size() < 3)
            return m_folded.contains(foldedTerm);
        const char16_t *p = reinterpret_cast<const char16_t *>(foldedTerm.utf16());
        for (qsizetype i = 0; i + 2 < foldedTerm.size(); ++i) {
            if (!m_grams.test(hash(p + i)))
                return false;
        }
        return true;
    }

    static QString fold(const QString &text)
    {
        icu::UnicodeString u = IcuRegex::toIcu(text);
        u.foldCase(U_FOLD_CASE_DEFAULT);
        return IcuRegex::fromIcu(u);
    }

private:
    static constexpr size_t bits = size_t(1) << 20;
    static size_t hash(const char16_t *p)
    {
        const uint64_t key = (uint64_t(p[0]) << 32) | (uint64_t(p[1]) << 16) | uint64_t(p[2]);
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 44) & (bits - 1);
    }

    QString m_folded;
    std::bitset<bits> m_grams;
};

} // namespace

DictionaryPass::Result DictionaryPass::apply(const QString &text, const QList<Rule> &rules)
{
    Result result{text, 0, {}};
    if (rules.isEmpty())
        return result;

    // Corrections: each rule on the output of the earlier ones.
    std::unique_ptr<FoldedText> folded;
    for (const Rule &rule : rules) {
        // An empty term would match at every word boundary and spray the replacement through the text.
        if (!rule.isCorrection() || rule.term.isEmpty())
            continue;
        if (!folded)
            folded = std::make_unique<FoldedText>(result.text);
        if (!folded->mayContain(FoldedText::fold(rule.term)))
            continue;
        const IcuRegex expression(QStringLiteral("(?i)\\b") + IcuRegex::escapedPattern(rule.term) + QStringLiteral("\\b"));
        const QString replaced = expression.replaceAll(result.text, IcuRegex::escapedTemplate(*rule.replacement));
        if (replaced != result.text) {
            result.text = replaced;
            result.corrections += 1;
            result.usedTerms.append(rule.term);
            folded->reset(result.text);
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
