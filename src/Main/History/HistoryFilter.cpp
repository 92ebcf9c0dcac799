/*
 * Maps each history filter to its stored raw value, its segment label and the date bound it
 * imposes. `fromRawValue` inverts `rawValue` by scanning `allCases`, so a new filter has to appear
 * in the list and in both switches to round-trip.
 */
#include "Main/History/HistoryFilter.h"

#include "Data/Insights/Calendar.h"

namespace HistoryFilters {

QList<HistoryFilter> allCases()
{
    return {HistoryFilter::all, HistoryFilter::today, HistoryFilter::week, HistoryFilter::favourites};
}

QString rawValue(HistoryFilter filter)
{
    switch (filter) {
    case HistoryFilter::all: return QStringLiteral("all");
    case HistoryFilter::today: return QStringLiteral("today");
    case HistoryFilter::week: return QStringLiteral("week");
    case HistoryFilter::favourites: return QStringLiteral("favourites");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

std::optional<HistoryFilter> fromRawValue(const QString &raw)
{
    for (HistoryFilter filter : allCases()) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

QString label(HistoryFilter filter)
{
    switch (filter) {
    case HistoryFilter::all: return QStringLiteral("All");
    case HistoryFilter::today: return QStringLiteral("Today");
    case HistoryFilter::week: return QStringLiteral("7D");
    case HistoryFilter::favourites: return QStringLiteral("Favourites");
    }
    return {};
}

std::optional<QDateTime> since(HistoryFilter filter, const Calendar &calendar, const QDateTime &now)
{
    // `all` and `favourites` leave this default-constructed and therefore invalid, so they give
    // none, as does an invalid result from the calendar.
    QDateTime bound;
    if (filter == HistoryFilter::today)
        bound = calendar.startOfDay(now);
    else if (filter == HistoryFilter::week)
        bound = calendar.addDays(calendar.startOfDay(now), -6);
    if (!bound.isValid())
        return std::nullopt;
    return bound;
}

bool favouritesOnly(HistoryFilter filter)
{
    return filter == HistoryFilter::favourites;
}

} // namespace HistoryFilters
