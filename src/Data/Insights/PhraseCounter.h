#pragma once

#include "Data/Insights/RegexCounter.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <string>
#include <vector>

/// Counts several whole-word phrases over many texts, each as the ICU expression
/// "(?i)\b" + phrase + "\b" counts it (non-overlapping matches).
///
/// Pure ASCII text is scanned once for all phrases of lower-case ASCII letters and single spaces,
/// looking only where a word begins. Any other text goes through ICU phrase by phrase: its caseless
/// matching folds characters such as the Kelvin sign or the long s onto ASCII letters, which a
/// plain byte comparison would miss. Owns its matchers: use one counter per thread.
class PhraseCounter
{
public:
    explicit PhraseCounter(const QStringList &phrases);

    qsizetype size() const { return qsizetype(m_phrases.size()); }
    /// Matches of every phrase in `text`, in the order the phrases were given.
    void count(QStringView text, std::vector<int> &counts);

private:
    struct Phrase
    {
        RegexCounter regex;
        std::u16string ascii; ///< lower-case; empty when the phrase is left to `regex` for every text
    };

    void countAscii(QStringView text, std::vector<int> &counts);

    std::vector<Phrase> m_phrases;
    /// For each lower-case ASCII letter, the scanned phrases that start with it, in order.
    std::array<std::vector<int>, 128> m_byFirst;
    std::vector<qsizetype> m_nextFree; ///< per phrase, where its next match may begin (scratch)
};
