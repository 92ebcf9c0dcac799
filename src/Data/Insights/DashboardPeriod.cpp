/*
 * Maps each dashboard period to its raw text and back, and uses a calendar to work out where a
 * period starts and where the window before it starts. fromRawValue tries the cases from allCases
 * in turn, so a new period has to appear in both switches and in allCases.
 */
#include "Data/Insights/DashboardPeriod.h"

#include "Data/Insights/Calendar.h"

namespace DashboardPeriods {

QString rawValue(DashboardPeriod period)
{
    switch (period) {
    case DashboardPeriod::today: return QStringLiteral("today");
    case DashboardPeriod::week: return QStringLiteral("week");
    case DashboardPeriod::month: return QStringLiteral("month");
    case DashboardPeriod::year: return QStringLiteral("year");
    case DashboardPeriod::all: return QStringLiteral("all");
    }
    return {};
}

// An exact, case-sensitive match; any other text gives nullopt.
std::optional<DashboardPeriod> fromRawValue(const QString &raw)
{
    for (DashboardPeriod p : allCases()) {
        if (rawValue(p) == raw)
            return p;
    }
    return std::nullopt;
}

QList<DashboardPeriod> allCases()
{
    return {DashboardPeriod::today, DashboardPeriod::week, DashboardPeriod::month, DashboardPeriod::year,
            DashboardPeriod::all};
}

QDateTime start(DashboardPeriod period, const Calendar &calendar, const QDateTime &now)
{
    switch (period) {
    case DashboardPeriod::today: return calendar.startOfDay(now);
    // Going back 6 days from today's start covers 7 days with today included; going back 29 covers
    // 30.
    case DashboardPeriod::week: return calendar.addDays(calendar.startOfDay(now), -6);
    case DashboardPeriod::month: return calendar.addDays(calendar.startOfDay(now), -29);
    case DashboardPeriod::year: return calendar.startOfYear(now);
    case DashboardPeriod::all: return {};
    }
    return {};
}

// The step back equals the period's own length (1, 7 or 30 days, or one year), so the previous
// window runs up to `start` and matches the current one in size.
QDateTime previousStart(DashboardPeriod period, const Calendar &calendar, const QDateTime &start)
{
    if (!start.isValid())
        return {};
    switch (period) {
    case DashboardPeriod::today: return calendar.addDays(start, -1);
    case DashboardPeriod::week: return calendar.addDays(start, -7);
    case DashboardPeriod::month: return calendar.addDays(start, -30);
    case DashboardPeriod::year: return calendar.addYears(start, -1);
    case DashboardPeriod::all: return {};
    }
    return {};
}

} // namespace DashboardPeriods
