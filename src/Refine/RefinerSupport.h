#pragma once

#include <QString>

/// Helpers shared by the refiners, cleanup feedback and the speech insights.
class RefinerSupport
{
public:
    /// English and Spanish fillers, counted by number of matches over a whole text (an ICU expression).
    static const QString fillerPattern;

    /// The character edit distance between the texts divided by the longer length, from 0 to 1 (0 when
    /// both are empty). Characters are user-perceived characters, compared case-sensitively and up to
    /// canonical equivalence.
    static double changeRatio(const QString &from, const QString &to);

    /// Whether the text holds something the language model is expected to improve: a filler or a word
    /// said twice in a row.
    static bool needsModel(const QString &text);

    /// The number of non-overlapping matches of `fillerPattern` over the whole text.
    static int fillerCount(const QString &text);

    RefinerSupport() = delete;
};
