#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Calendar;

/// Which dictations the history page lists, besides its search text.
enum class HistoryFilter { all, today, week, favourites };

namespace HistoryFilters {

/// Every filter in segment order.
QList<HistoryFilter> allCases();
/// "all", "today", "week", "favourites".
QString rawValue(HistoryFilter filter);
/// Exactly one of the four raw values; anything else gives none.
std::optional<HistoryFilter> fromRawValue(const QString &raw);
/// The segment's label: "All", "Today", "7D", "Favourites".
QString label(HistoryFilter filter);
/// The earliest `createdAt` listed: local midnight today for `today`, six days before that for
/// `week` (seven calendar days, today included), none otherwise.
std::optional<QDateTime> since(HistoryFilter filter, const Calendar &calendar, const QDateTime &now);
bool favouritesOnly(HistoryFilter filter);

} // namespace HistoryFilters
