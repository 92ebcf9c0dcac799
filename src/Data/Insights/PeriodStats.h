#pragma once

#include "Data/Records/DictationSession.h"

#include <QList>

struct SessionFigures;

/// The figures of one window of dictations.
struct PeriodStats
{
    qint64 words = 0;
    qint64 sessions = 0;
    qint64 durationMs = 0;
    /// Mean of the positive rates; 0 without timed speech.
    double averageWPM = 0;
    /// Population standard deviation of those rates; 0 without timed speech.
    double wpmSpread = 0;
    /// Filler matches per 100 raw words; 0 without raw words.
    double fillerPer100 = 0;
    /// Words per sentence of the cleaned texts; 0 without sentences.
    double averageSentenceLength = 0;

    static PeriodStats from(const QList<DictationSession> &sessions);
    static PeriodStats from(const QList<SessionFigures> &figures);

    bool operator==(const PeriodStats &) const = default;
};
