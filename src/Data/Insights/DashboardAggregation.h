#pragma once

#include "Data/Insights/DashboardData.h"
#include "Data/Insights/DashboardPeriod.h"
#include "Data/Records/DictationSession.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

class Calendar;
struct SessionFigures;

/// The dashboard computation over stored dictations. The session store runs it with its own reads,
/// the local calendar and the current time; tests hand in a calendar, a "now" and a read of their
/// own. Pure apart from the reads; runs on the calling thread.
namespace DashboardAggregation {

/// The measured dictations created at or after `from` and before `to` (each bound only when
/// given), oldest first; an empty list when the read fails.
using SessionRead =
    std::function<QList<SessionFigures>(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to)>;

DashboardData compute(DashboardPeriod period, const Calendar &calendar, const QDateTime &now, const SessionRead &read);

/// Habit counts over the raw transcripts: ("Filler words", "Hedging words", "Repeated words",
/// "Very long sentences"), zero counts dropped, highest count first, ties in that order.
QList<DashboardData::HabitCount> habits(const QList<DictationSession> &sessions);
QList<DashboardData::HabitCount> habits(const QList<SessionFigures> &figures);

} // namespace DashboardAggregation
