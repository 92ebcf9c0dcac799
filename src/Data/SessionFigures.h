#pragma once

#include "Data/DictationSession.h"
#include "Data/RegexCounter.h"

#include <QList>

/// What insights count in one dictation, measured once so that the period figures, the score, the
/// habits and the buckets of one dashboard do not scan the same texts again.
struct SessionFigures
{
    QDateTime createdAt;
    qint64 wordCount = 0;
    qint64 durationMs = 0;
    /// A positive, finite rate, or 0 for "not timed" (a restored database may hold 0, negative,
    /// NaN or infinite rates; none of them is a measured pace).
    double wordsPerMinute = 0;
    /// The stored change ratio, or 0 when it is not a finite number.
    double changeRatio = 0;

    // Raw transcript.
    int rawWords = 0;
    int fillers = 0;
    int repeats = 0;
    int hedges = 0;        ///< the score's hedge phrases
    int habitHedges = 0;   ///< the habit card's shorter hedge list
    int windUps = 0;
    int rawLongSentences = 0; ///< more than 30 words

    // Cleaned text.
    int sentences = 0;        ///< pieces with at least one word
    qint64 sentenceWords = 0;
    int longSentences = 0;    ///< 27 words or more
    int letterWords = 0;      ///< of the lower-cased text
    int distinctLetterWords = 0;

    bool isTimed() const { return wordsPerMinute > 0; }
    /// 25 or more words in the raw transcript.
    bool isSubstantial() const { return rawWords >= 25; }
    /// Share of distinct words, measured only with at least 5 letter words.
    bool hasDistinctRatio() const { return letterWords >= 5; }
    double distinctRatio() const { return hasDistinctRatio() ? double(distinctLetterWords) / letterWords : 0.0; }

    static QList<SessionFigures> measure(const QList<DictationSession> &sessions);
};

/// The expressions insights count with.
namespace InsightPatterns {
/// A word said twice in a row, compared case-insensitively.
extern const QString repeat;
/// The score's hedge phrases.
extern const QString hedge;
/// The habit card's hedge phrases (no "i guess").
extern const QString habitHedge;
/// Wind-up openers; "." matches either apostrophe of "i'm".
extern const QString windUp;
} // namespace InsightPatterns

/// Measures dictations one at a time. Owns its matchers: one per thread.
class SessionFigureCounter
{
public:
    SessionFigureCounter();
    SessionFigures measure(const DictationSession &session);
    int fillers(QStringView text) { return m_filler.count(text); }

private:
    RegexCounter m_filler;
    RegexCounter m_repeat;
    RegexCounter m_hedge;
    RegexCounter m_habitHedge;
    RegexCounter m_windUp;
};
