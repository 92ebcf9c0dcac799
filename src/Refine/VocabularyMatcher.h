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
        int keysFrom = 0; ///< characters of the lower-cased word, in m_keyData
        int keyCount = 0;
        int skeletonFrom = 0; ///< its consonant skeleton as character keys, in m_skeletonData
        int skeletonCount = 0;
    };
    /// Windows of one length chained by the hash of their skeleton, each chain from the window that
    /// starts last back to the one that starts first.
    struct Index
    {
        std::vector<int> head; ///< per bucket, the last window in it (-1: none)
        std::vector<int> next; ///< per window, the window before it in its bucket
        std::vector<uint64_t> hash;
    };

    /// Lower-cased letters without the vowels "aeiouáéíóú", a consonant equal to the one kept just
    /// before it dropped.
    std::vector<uint32_t> skeletonOf(const QString &lower);
    const uint32_t *keysOf(int word) const { return m_keyData.data() + m_words[size_t(word)].keysFrom; }
    /// The characters of the window's words joined by single spaces, into `out`.
    void windowKeys(int first, int n, std::vector<uint32_t> &out) const;
    /// Calls `visit(key)` for the window's skeleton: its words' skeletons in turn, a consonant equal to
    /// the one just before it dropped where two meet.
    template <typename Visit>
    void forEachSkeletonKey(int first, int n, Visit visit) const;
    bool windowSkeletonEquals(int first, int n, const std::vector<uint32_t> &skeleton) const;
    /// The first words of the windows of `n` words whose skeleton is `skeleton`, in text order.
    std::vector<int> windowsWithSkeleton(int n, const std::vector<uint32_t> &skeleton);
    QString windowText(int first, int n) const;

    QString m_text;
    Graphemes::Keys m_keys;
    uint32_t m_spaceKey = 0;
    std::vector<Word> m_words;
    std::vector<uint32_t> m_keyData;
    std::vector<uint32_t> m_skeletonData;
    std::unordered_map<uint32_t, std::vector<int>> m_byFirstCharacter;
    std::unordered_map<int, Index> m_bySkeleton; ///< per window length
};
