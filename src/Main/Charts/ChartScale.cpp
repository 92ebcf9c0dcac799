#include "Main/Charts/ChartScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChartScale {

double niceStep(double span, int targetTicks)
{
    if (!std::isfinite(span) || span <= 0)
        return 1;
    const double raw = span / std::max(1, targetTicks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double residual = raw / magnitude;
    double nice = 10;
    for (const double candidate : {1.0, 2.0, 2.5, 5.0}) {
        if (residual <= candidate) {
            nice = candidate;
            break;
        }
    }
    return nice * magnitude;
}

Axis axis(const QList<double> &values, bool includeZero, int targetTicks)
{
    double low = includeZero ? 0 : std::numeric_limits<double>::max();
    double high = includeZero ? 0 : std::numeric_limits<double>::lowest();
    bool any = includeZero;
    for (const double value : values) {
        if (!std::isfinite(value))
            continue;
        low = std::min(low, value);
        high = std::max(high, value);
        any = true;
    }
    if (!any) {
        low = 0;
        high = 1;
    }
    if (high - low <= 0) {
        // A flat series: widen around it so its line sits inside the chart.
        const double pad = std::max(1.0, std::abs(low) * 0.1);
        if (includeZero && low >= 0)
            high = low + pad;
        else {
            low -= pad;
            high += pad;
        }
    }
    const double step = niceStep(high - low, targetTicks);
    Axis result;
    result.lower = std::floor(low / step) * step;
    result.upper = std::ceil(high / step) * step;
    // Counted rather than accumulated, so rounding cannot add or lose a mark.
    const int count = int(std::llround((result.upper - result.lower) / step));
    for (int i = 0; i <= count; ++i)
        result.ticks.append(result.lower + i * step);
    return result;
}

double fraction(double value, double lower, double upper)
{
    if (!std::isfinite(value) || !std::isfinite(lower) || !std::isfinite(upper) || upper - lower <= 0)
        return 0.5;
    return std::clamp((value - lower) / (upper - lower), 0.0, 1.0);
}

} // namespace ChartScale
