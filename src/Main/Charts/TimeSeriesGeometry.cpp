#include "Main/Charts/TimeSeriesGeometry.h"

#include "Main/Charts/ChartScale.h"

#include <algorithm>
#include <cmath>

namespace TimeSeriesGeometry {

QList<QPointF> place(const QList<qint64> &times, const QList<double> &values, const QRectF &plot, double lower,
                     double upper)
{
    QList<QPointF> out;
    const qsizetype n = std::min(times.size(), values.size());
    if (n == 0 || !plot.isValid())
        return out;
    const auto [first, last] = std::minmax_element(times.cbegin(), times.cbegin() + n);
    const double from = double(*first);
    const double to = double(*last);
    for (qsizetype i = 0; i < n; ++i) {
        const double fx = ChartScale::fraction(double(times[i]), from, to);
        const double fy = ChartScale::fraction(values[i], lower, upper);
        out.append(QPointF(plot.left() + fx * plot.width(), plot.bottom() - fy * plot.height()));
    }
    return out;
}

QList<qsizetype> labelled(qsizetype count, int most)
{
    QList<qsizetype> out;
    if (count <= 0 || most <= 0)
        return out;
    if (count <= most || most == 1) {
        for (qsizetype i = 0; i < count && (most > 1 || i == 0); ++i)
            out.append(i);
        return out;
    }
    for (int k = 0; k < most; ++k) {
        const qsizetype i = qsizetype(std::llround(double(k) * double(count - 1) / double(most - 1)));
        if (out.isEmpty() || out.last() != i)
            out.append(i);
    }
    return out;
}

} // namespace TimeSeriesGeometry
