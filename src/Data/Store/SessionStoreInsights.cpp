// The insight reads of the session store: the dashboard of a period over the stored rows.
#include "App/Base/FreedMemory.h"
#include "Data/Insights/Calendar.h"
#include "Data/Insights/DashboardAggregation.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Store/SessionStore.h"

// Takes the local calendar and the clock at the moment of the call, so two calls can cover
// different periods.
DashboardData SessionStore::dashboardData(DashboardPeriod period)
{
    return dashboardData(period, Calendar::current(), QDateTime::currentDateTime());
}

DashboardData SessionStore::dashboardData(DashboardPeriod period, const Calendar &calendar, const QDateTime &now)
{
    // DashboardAggregation picks each from/to range it needs, and each one becomes a fresh
    // fetchFigures read. A failed read gives empty figures, which count as no dictations.
    DashboardData data = DashboardAggregation::compute(
        period, calendar, now, [this](const std::optional<QDateTime> &from, const std::optional<QDateTime> &to) {
            return fetchFigures(from, to);
        });
    // Called only once compute has returned, when the figures it read are no longer held here.
    FreedMemory::releaseSoon();
    return data;
}

// Static, so it works only on the given sessions and needs no connection.
QList<DashboardData::HabitCount> SessionStore::habits(const QList<DictationSession> &sessions)
{
    return DashboardAggregation::habits(sessions);
}
