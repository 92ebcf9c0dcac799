#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Calendar;

/// The period the dashboard (and the topics page) shows. Raw values are exact and case-sensitive.
enum class DashboardPeriod { today, week, month, year, all };

namespace DashboardPeriods {
QString rawValue(DashboardPeriod period);
std::optional<DashboardPeriod> fromRawValue(const QString &raw);
QList<DashboardPeriod> allCases();

/// The lower bound of the period: start of today; that minus 6 or 29 days; the start of the
/// calendar year. An invalid QDateTime for `all`, or when the calendar gives no such date.
QDateTime start(DashboardPeriod period, const Calendar &calendar, const QDateTime &now);

/// The lower bound of the window before a period that starts at `start`: one day, 7 days, 30 days
/// or one year earlier. Invalid for `all`, for an invalid start, or when the calendar gives none.
QDateTime previousStart(DashboardPeriod period, const Calendar &calendar, const QDateTime &start);
} // namespace DashboardPeriods
