// The insight reads of the session store: the dashboard of a period over the stored rows.
#include "Data/Calendar.h"
#include "Data/DashboardAggregation.h"
#include "Data/SessionFigures.h"
#include "Data/SessionStore.h"

DashboardData SessionStore::dashboardData(DashboardPeriod period)
{
    // Uses the current calendar and time; the other overload takes both, so a caller can fix them.
    return dashboardData(period, Calendar::current(), QDateTime::currentDateTime());
}

DashboardData SessionStore::dashboardData(DashboardPeriod period, const Calendar &calendar, const QDateTime &now)
{
    // DashboardAggregation is handed a fetcher instead of rows. Each call of the fetcher reads
    // this store's figures for the optional bounds it is given.
    return DashboardAggregation::compute(period, calendar, now,
                                         [this](const std::optional<QDateTime> &from, const std::optional<QDateTime> &to) {
                                             return fetchFigures(from, to);
                                         });
}

QList<DashboardData::HabitCount> SessionStore::habits(const QList<DictationSession> &sessions)
{
    return DashboardAggregation::habits(sessions);
}
