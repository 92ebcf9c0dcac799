/*
 * Folds the listed dictations into the history page's totals in one pass, then formats them for
 * display. `of` counts dictations and stored words, averages only usable rates, and rescans each
 * raw text for words and filler matches; the text methods only read the fields `of` filled in.
 */
#include "Main/History/HistoryFigures.h"

#include "Data/Insights/InsightNumbers.h"
#include "Data/Insights/TextMeasures.h"
#include "Refine/RefinerSupport.h"

#include <QLocale>

#include <cmath>

HistoryFigures HistoryFigures::of(const QList<DictationSession> &sessions)
{
    HistoryFigures figures;
    double wpmSum = 0;
    qint64 wpmCount = 0;
    for (const DictationSession &s : sessions) {
        ++figures.dictations;
        figures.words += s.wordCount;
        // Zero, negative, NaN and infinite rates are skipped so they neither drag the mean down
        // nor poison it: rates 120, 0 and 180 average to 150, not 100.
        if (std::isfinite(s.wordsPerMinute) && s.wordsPerMinute > 0) {
            wpmSum += s.wordsPerMinute;
            ++wpmCount;
        }
        figures.rawWords += TextMeasures::wordCount(s.rawText);
        figures.fillerMatches += RefinerSupport::fillerCount(s.rawText);
    }
    figures.averageWpm = wpmCount > 0 ? wpmSum / double(wpmCount) : 0;
    return figures;
}

double HistoryFigures::fillersPer100Words() const
{
    // For example, 3 filler matches over 200 raw words gives 1.5.
    return rawWords > 0 ? double(fillerMatches) / double(rawWords) * 100 : 0;
}

QString HistoryFigures::dictationsText() const
{
    return InsightNumbers::grouped(dictations);
}

QString HistoryFigures::wordsText() const
{
    return InsightNumbers::grouped(words);
}

QString HistoryFigures::averageWpmText() const
{
    // A sum of finite rates can still overflow to infinity.
    if (!std::isfinite(averageWpm) || averageWpm >= 9.0e18)
        return QStringLiteral("\u2013");
    // Truncated, not rounded: 149.9 shows as 149.
    return QString::number(qint64(std::trunc(averageWpm)));
}

QString HistoryFigures::fillersText() const
{
    return QString::number(fillersPer100Words(), 'f', 1);
}
