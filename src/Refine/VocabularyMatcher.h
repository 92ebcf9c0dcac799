#pragma once

#include "Refine/Graphemes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

/// The vocabulary half of the dictionary pass: words of a text that equal a vocabulary term up to
/// letter case and spacing, are one or two edits away from it with the same first character, or share
/// its consonant skeleton, are rewritten to the term's exact form.
class VocabularyMatcher
{
public:
    explicit VocabularyMatcher(const QString &text);

    struct Outcome
    {
        QString text;
        QStringList usedTerms;
    };

    /// Runs the terms in order; a word claimed by an earlier term is never touched by a later one.
    Outcome apply(const QList<QString> &terms);

private:
    struct Word
    {
        int start = 0;
        int end = 0;
        QString text;
        std::vector<uint32_t> keys;     ///< characters of the lower-cased word
        std::vector<uint32_t> skeleton; ///< consonant skeleton as character keys
    };
    struct KeyHash
    {
        size_t operator()(const std::vector<uint32_t> &v) const;
    };
    using Index = std::unordered_map<std::vector<uint32_t>, std::vector<int>, KeyHash>;

    /// Lower-cased letters without the vowels "aeiouáéíóú", a consonant equal to the one kept just
    /// before it dropped.
    std::vector<uint32_t> skeletonOf(const QString &lower);
    std::vector<uint32_t> windowKeys(int first, int n) const;
    std::vector<uint32_t> windowSkeleton(int first, int n) const;
    const Index &skeletonIndex(int n);

    QString m_text;
    Graphemes::Keys m_keys;
    uint32_t m_spaceKey = 0;
    std::vector<Word> m_words;
    std::unordered_map<uint32_t, std::vector<int>> m_byFirstCharacter;
    std::unordered_map<int, Index> m_bySkeleton; ///< per window length
};
