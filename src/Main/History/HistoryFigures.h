#pragma once

#include "Data/Records/DictationSession.h"

#include <QList>
#include <QString>

/// The four figures over the dictations the history page lists.
struct HistoryFigures
{
    qint64 dictations = 0;
    qint64 words = 0;
    /// Mean of the positive rates; 0 when none is positive.
    double averageWpm = 0;
    qint64 fillerMatches = 0;
    qint64 rawWords = 0;

    /// Counts `sessions`: two scans of each raw text (whitespace words, filler matches).
    static HistoryFigures of(const QList<DictationSession> &sessions);

    /// Filler matches per 100 raw words; 0 without raw words.
    double fillersPer100Words() const;

    /// The tiles' texts: grouped in the user's number format, the average cut to a whole number
    /// without grouping, the filler rate with one decimal and a point.
    QString dictationsText() const;
    QString wordsText() const;
    QString averageWpmText() const;
    QString fillersText() const;
};
