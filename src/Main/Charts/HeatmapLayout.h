#pragma once

#include <QDate>
#include <QList>

/// The calendar grid of a heatmap of the last days: one column per week, oldest on the left, each
/// of seven days from the week's first weekday down. Pure; works on calendar dates only, so a
/// daylight-saving change cannot shift a day.
namespace HeatmapLayout {

struct Grid
{
    /// The first day of every column, oldest first.
    QList<QDate> weekStarts;
    /// The first and the last day drawn (`today`); days outside them are blank space.
    QDate windowStart;
    QDate today;

    /// The day of cell `row` (0 to 6) of column `column`.
    QDate day(int column, int row) const { return weekStarts.value(column).addDays(row); }
    bool drawn(const QDate &day) const { return day >= windowStart && day <= today; }
};

/// The grid of the `days` days ending with `today`, weeks starting on `firstDay`.
Grid grid(const QDate &today, Qt::DayOfWeek firstDay, int days = 120);

} // namespace HeatmapLayout
