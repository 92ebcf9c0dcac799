#pragma once

#include "Data/Insights/CoachPeriod.h"
#include "Data/Insights/CommunicationScore.h"
#include "Data/Insights/SpeechPatterns.h"
#include "Main/Coach/ProgressMetric.h"

#include <QDateTime>
#include <QList>

#include <optional>

class Calendar;
class SessionStore;

/// What one load of the coach page reads and works out, off the GUI thread: the score of a period
/// against the period of the same length before it, the speech patterns of the period, and the
/// per-interval scores the progress chart draws. The period's dictations themselves are not kept:
/// with a long history they would hold hundreds of megabytes for a chart of a few dozen points.
struct CoachLoad
{
    /// The two windows of a period, each bound only when given (start inclusive, end exclusive).
    struct Window
    {
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        bool operator==(const Window &) const = default;
    };

    CoachPeriod period = CoachPeriod::month;
    /// Dictations in the current window.
    int sessions = 0;
    CommunicationScore score;
    SpeechPatterns patterns;
    /// One group per day, week or month of the period that has dictations, oldest first.
    QList<ProgressGroup> progress;

    /// The current window: the last 7, 30 or 90 days up to `now` (time of day kept), or everything.
    static Window currentWindow(CoachPeriod period, const QDateTime &now, const Calendar &calendar);
    /// The window of the same length just before; the whole history again for All time.
    static Window previousWindow(CoachPeriod period, const QDateTime &now, const Calendar &calendar);

    /// Reads both windows from `store` and scores them. Runs on the caller's thread; a failed read
    /// counts as no dictations.
    static CoachLoad run(SessionStore &store, CoachPeriod period, const QDateTime &now, const Calendar &calendar);

private:
    static CoachLoad read(SessionStore &store, CoachPeriod period, const QDateTime &now, const Calendar &calendar);
};
