// The insight reads of the session store: the dashboard of a period over the stored rows.
#include "Data/Insights/Calendar.h"
#include "Data/Insights/DashboardAggregation.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Store/SessionStore.h"

#include <malloc.h>

DashboardData SessionStore::dashboardData(DashboardPeriod period)
{
    return dashboardData(period, Calendar::current(), QDateTime::currentDateTime());
}

DashboardData SessionStore::dashboardData(DashboardPeriod period, const Calendar &calendar, const QDateTime &now)
{
    DashboardData data = DashboardAggregation::compute(
        period, calendar, now, [this](const std::optional<QDateTime> &from, const std::optional<QDateTime> &to) {
            return fetchFigures(from, to);
        });
    releaseFreedMemory();
    return data;
}

void SessionStore::releaseFreedMemory()
{
    // A long history's figures are tens of megabytes, allocated on whichever pool threads read
    // and measured them. Freed inside those threads' own heaps, the pages stay with the process
    // for good, one heap's worth per thread that ever ran a load; handing them back costs a few
    // milliseconds beside a read of a quarter second.
    malloc_trim(0);
}

QList<DashboardData::HabitCount> SessionStore::habits(const QList<DictationSession> &sessions)
{
    return DashboardAggregation::habits(sessions);
}
