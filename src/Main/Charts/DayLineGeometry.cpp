/*
 * layout replaces non-finite values with 0 and builds a value axis from zero with at most three
 * steps. It frames a time span around the valid days, places one point per value, and picks evenly
 * spread indices for day labels. xOf maps a day into that span.
 */
#include "Main/Charts/DayLineGeometry.h"

#include <algorithm>
#include <cmath>

namespace DayLineGeometry {

namespace {
constexpr qint64 dayMs = 24LL * 3600 * 1000;
}

double xOf(const QDateTime &day, const Layout &layout, const QRectF &plot)
{
    // The span is held at 1 ms or more, so the division is never by zero; the fraction is clamped
    // to the plot's width.
    const double span = double(std::max<qint64>(1, layout.toMs - layout.fromMs));
    const double f = std::clamp(double(day.toMSecsSinceEpoch() - layout.fromMs) / span, 0.0, 1.0);
    return plot.left() + f * plot.width();
}

Layout layout(const QList<DayValue> &values, const QRectF &plot, int maxDayMarks)
{
    Layout out;
    QList<double> ys;
    qint64 first = 0, last = 0;
    bool any = false;
    for (const DayValue &v : values) {
        ys.append(std::isfinite(v.value) ? v.value : 0);
        if (!v.day.isValid())
            continue;
        const qint64 ms = v.day.toMSecsSinceEpoch();
        first = any ? std::min(first, ms) : ms;
        last = any ? std::max(last, ms) : ms;
        any = true;
    }
    out.values = ChartScale::axis(ys, true, 3);
    // With no valid day, the span keeps the Layout defaults of 0 to 1 ms.
    if (any) {
        const qint64 margin = first == last ? dayMs : dayMs / 2;
        out.fromMs = first - margin;
        out.toMs = last + margin;
    }
    for (int i = 0; i < int(values.size()); ++i) {
        const double y =
            plot.bottom() - ChartScale::fraction(ys[i], out.values.lower, out.values.upper) * plot.height();
        out.points.append(QPointF(xOf(values[i].day, out, plot), y));
    }
    const int n = int(values.size());
    const int marks = std::min(n, std::max(1, maxDayMarks));
    for (int k = 0; k < marks && n > 0; ++k) {
        // Marks spread over the first to the last index with rounding: 10 values and 4 marks give
        // 0, 3, 6, 9. A single mark takes index 0, and an index equal to the previous one is
        // skipped.
        const int index = marks == 1 ? 0 : int(std::lround(double(k) * double(n - 1) / double(marks - 1)));
        if (out.markedDays.isEmpty() || out.markedDays.last() != index)
            out.markedDays.append(index);
    }
    return out;
}

} // namespace DayLineGeometry
