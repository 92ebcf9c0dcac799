#pragma once

#include "Data/Insights/PatternCount.h"
#include "Data/Insights/SignatureExample.h"
#include "Data/Records/DictationSession.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

/// The coach page's evidence from the user's own words: crutch phrases, most repeated content words,
/// the dictation cleanup trimmed most, and the longest sentence. A plain value; building it is pure.
struct SpeechPatterns
{
    struct Sentence
    {
        QString text;
        int words = 0;
        bool operator==(const Sentence &) const = default;
    };

    qint64 totalWords = 0;
    int totalSessions = 0;
    /// Phrases found at least twice, most frequent first, at most 6.
    QList<PatternCount> crutchWords;
    /// Content words found at least three times, most frequent first, at most 10.
    QList<PatternCount> vocabulary;
    std::optional<SignatureExample> signature;
    /// Only when the longest sentence has 20 words or more.
    std::optional<Sentence> longestSentence;

    static SpeechPatterns build(const QList<DictationSession> &sessions);

    /// The 25 phrases searched for, in search order.
    static const QStringList &crutchTerms();
    /// 88 lower-case English and Spanish words the vocabulary (and the topics page) leaves out.
    static const QSet<QString> &stopWords();

    bool operator==(const SpeechPatterns &) const = default;
};
