/*
 * Starts the window `days - 1` days before today, steps back to the week's first weekday, then
 * adds a column start every seven days through today.
 */
#include "Main/Charts/HeatmapLayout.h"

namespace HeatmapLayout {

Grid grid(const QDate &today, Qt::DayOfWeek firstDay, int days)
{
    Grid result;
    if (!today.isValid() || days <= 0)
        return result;
    result.today = today;
    result.windowStart = today.addDays(-(days - 1));
    // For a Wednesday window start with Monday weeks, back is (3 - 1 + 7) % 7 = 2.
    const int back = (result.windowStart.dayOfWeek() - int(firstDay) + 7) % 7;
    for (QDate start = result.windowStart.addDays(-back); start <= today; start = start.addDays(7))
        result.weekStarts.append(start);
    return result;
}

} // namespace HeatmapLayout
