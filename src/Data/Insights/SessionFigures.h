#pragma once

#include "Data/Insights/RegexCounter.h"
#include "Data/Records/DictationSession.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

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
    std::optional<QString> appBundleId;
    std::optional<QString> appName;
    std::optional<QString> topic;

    // Raw transcript.
    int rawWords = 0;
    int fillers = 0;
    int repeats = 0;
    int hedges = 0;      ///< the score's hedge phrases
    int habitHedges = 0; ///< the habit card's shorter hedge list
    int windUps = 0;
    int rawLongSentences = 0; ///< more than 30 words

    // Cleaned text.
    int sentences = 0; ///< pieces with at least one word
    qint64 sentenceWords = 0;
    int longSentences = 0; ///< 27 words or more
    int letterWords = 0;   ///< of the lower-cased text
    int distinctLetterWords = 0;

    bool isTimed() const { return wordsPerMinute > 0; }
    /// 25 or more words in the raw transcript.
    bool isSubstantial() const { return rawWords >= 25; }
    /// Share of distinct words, measured only with at least 5 letter words.
    bool hasDistinctRatio() const { return letterWords >= 5; }
    double distinctRatio() const { return hasDistinctRatio() ? double(distinctLetterWords) / letterWords : 0.0; }

    bool operator==(const SessionFigures &) const = default;

    /// Sets the numbers from stored values, keeping only finite, meaningful rates and ratios.
    void setNumbers(qint64 wordCount, qint64 durationMs, double wordsPerMinute, double changeRatio);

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
    /// Counts the two texts into `f`; `rawIsAscii` and `cleanedIsAscii` say whether each text is
    /// pure ASCII (they choose the fast counters).
    void measureTexts(QStringView raw, bool rawIsAscii, QStringView cleaned, bool cleanedIsAscii, SessionFigures &f);
    /// The counter of the calling thread, made on first use (its expressions compile once).
    static SessionFigureCounter &forThisThread();
    int fillers(QStringView text) { return m_filler.count(text); }

private:
    void countAsciiLetterWords(QStringView text, SessionFigures &f);

    struct WordSlot
    {
        quint32 generation = 0;
        quint64 hash = 0;
        QStringView word;
    };

    std::vector<WordSlot> m_words;
    AsciiWords m_rawWords;
    quint32 m_generation = 0;
    RegexCounter m_filler;
    RegexCounter m_repeat;
    RegexCounter m_hedge;
    RegexCounter m_habitHedge;
    RegexCounter m_windUp;
};
