/*
 * Sums one window's per-dictation figures into PeriodStats. The session overload measures the
 * texts first and passes the figures on. Sentence length and filler rate are pooled over the
 * summed counts. The rate mean and spread count only timed sessions, in a second pass once the
 * mean is known.
 */
#include "Data/Insights/PeriodStats.h"

#include "Data/Insights/SessionFigures.h"

#include <cmath>

PeriodStats PeriodStats::from(const QList<DictationSession> &sessions)
{
    return from(SessionFigures::measure(sessions));
}

PeriodStats PeriodStats::from(const QList<SessionFigures> &figures)
{
    PeriodStats stats;
    // An empty window returns every field at 0, sessions included.
    if (figures.isEmpty())
        return stats;
    qint64 fillers = 0;
    qint64 rawWords = 0;
    qint64 sentences = 0;
    qint64 sentenceWords = 0;
    double rateSum = 0;
    qint64 rateCount = 0;
    for (const SessionFigures &f : figures) {
        stats.words += f.wordCount;
        stats.durationMs += f.durationMs;
        fillers += f.fillers;
        rawWords += f.rawWords;
        sentences += f.sentences;
        sentenceWords += f.sentenceWords;
        if (f.isTimed()) {
            rateSum += f.wordsPerMinute;
            ++rateCount;
        }
    }
    stats.sessions = figures.size();
    // Pooled, not averaged per session: 10 words in 1 sentence plus 30 in 5 give 40 / 6 ≈ 6.67,
    // not (10 + 6) / 2 = 8.
    stats.averageSentenceLength = sentences >= 1 ? double(sentenceWords) / double(sentences) : 0.0;
    stats.fillerPer100 = rawWords >= 1 ? double(fillers) / double(rawWords) * 100.0 : 0.0;
    if (rateCount > 0) {
        const double mean = rateSum / double(rateCount);
        double squares = 0;
        for (const SessionFigures &f : figures) {
            if (f.isTimed())
                squares += (f.wordsPerMinute - mean) * (f.wordsPerMinute - mean);
        }
        stats.averageWPM = mean;
        // Divides by the count, not the count minus one.
        stats.wpmSpread = std::sqrt(squares / double(rateCount));
    }
    return stats;
}
