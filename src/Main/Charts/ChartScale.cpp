#include "Main/Charts/ChartScale.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace ChartScale {

namespace {

/// A round step: 1, 2 or 5 times ten to `exponent`.
struct Step
{
    double mantissa = 1;
    int exponent = 0;
};

/// Mark `n` of `step`, worked out from whole numbers so that it is the double nearest the decimal
/// it stands for: 3 × 0.1 gives 0.3 itself, not 0.30000000000000004.
double mark(double n, const Step &step)
{
    const double units = n * step.mantissa;
    return step.exponent >= 0 ? units * std::pow(10.0, step.exponent) : units / std::pow(10.0, -step.exponent);
}

/// The lowest mark at or below `low` and the highest at or above `high`, as mark numbers.
std::pair<double, double> cover(double low, double high, const Step &step)
{
    const double size = mark(1, step);
    // The division can land a hair beside a multiple; the mark's own value decides.
    double first = std::floor(low / size);
    if (mark(first + 1, step) <= low)
        first += 1;
    else if (mark(first, step) > low)
        first -= 1;
    double last = std::ceil(high / size);
    if (mark(last - 1, step) >= high)
        last -= 1;
    else if (mark(last, step) < high)
        last += 1;
    return {first, last};
}

/// The finest round step for which `steps(step)` is at most `most`; whole numbers never get a
/// step below 1.
template <typename Count>
Step finestStep(double span, int most, bool wholeNumbers, Count steps)
{
    int exponent = int(std::floor(std::log10(span / most))) - 1;
    if (wholeNumbers)
        exponent = std::max(exponent, 0);
    Step found{1, exponent};
    // Ten rounds of three steps reach past any span whose tenth was the start.
    for (int round = 0; round < 10; ++round, ++exponent) {
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            found = {mantissa, exponent};
            if (steps(found) <= most)
                return found;
        }
    }
    return found;
}

bool whole(double value)
{
    return std::floor(value) == value;
}

Axis plain(double lower, double upper)
{
    return {lower, upper, {lower, upper}};
}

/// `value` in its shortest decimal form that reads back as the value itself.
QString exact(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    for (int decimals = 0; decimals <= 12; ++decimals) {
        const QString text = QString::number(value, 'f', decimals);
        if (std::abs(text.toDouble() - value) <= std::abs(value) * 1e-12)
            return text;
    }
    return QString::number(value, 'g', 15);
}

} // namespace

Axis axis(const QList<double> &values, bool includeZero, int targetTicks)
{
    double low = includeZero ? 0 : std::numeric_limits<double>::max();
    double high = includeZero ? 0 : std::numeric_limits<double>::lowest();
    bool any = includeZero;
    bool wholeNumbers = true;
    for (const double value : values) {
        if (!std::isfinite(value))
            continue;
        low = std::min(low, value);
        high = std::max(high, value);
        wholeNumbers = wholeNumbers && whole(value);
        any = true;
    }
    if (!any) {
        low = 0;
        high = 1;
    }
    // A flat series (or one whose spread is lost in rounding): widen around it so its line sits
    // inside the chart.
    if (high - low <= std::max(std::abs(low), std::abs(high)) * 1e-9 || high - low < 1e-12) {
        const double pad = std::max(1.0, std::abs(low) * 0.1);
        if (includeZero && low >= 0) {
            high = low + pad;
        } else {
            low -= pad;
            high += pad;
        }
    }
    if (!std::isfinite(high - low))
        return plain(low, high);
    const int most = std::max(2, targetTicks);
    const Step step = finestStep(high - low, most, wholeNumbers, [low, high](const Step &candidate) {
        const auto [first, last] = cover(low, high, candidate);
        return last - first;
    });
    const auto [first, last] = cover(low, high, step);
    Axis result;
    result.lower = mark(first, step);
    result.upper = mark(last, step);
    if (!std::isfinite(result.lower) || !std::isfinite(result.upper))
        return plain(low, high);
    // Counted rather than accumulated, so rounding cannot add or lose a mark.
    for (double n = first; n <= last; n += 1)
        result.ticks.append(mark(n, step));
    return result;
}

Axis within(double lower, double upper, int targetTicks)
{
    if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(upper - lower) || upper <= lower)
        return plain(0, 1);
    const int most = std::max(1, targetTicks);
    // Only the marks that fall inside the range count here: the range itself never moves.
    const auto inside = [lower, upper](const Step &candidate) {
        const auto [first, last] = cover(lower, upper, candidate);
        const double from = mark(first, candidate) < lower ? first + 1 : first;
        const double to = mark(last, candidate) > upper ? last - 1 : last;
        return std::make_pair(from, to);
    };
    const Step step = finestStep(upper - lower, most, false, [&](const Step &candidate) {
        const auto [from, to] = inside(candidate);
        return to - from;
    });
    const auto [from, to] = inside(step);
    Axis result{lower, upper, {}};
    for (double n = from; n <= to; n += 1)
        result.ticks.append(mark(n, step));
    return result;
}

QStringList labels(const Axis &axis)
{
    // Thousands and millions, each only where every mark in it reads with at most one decimal:
    // "1.5k", never "1.05k".
    struct Unit
    {
        double size;
        QChar suffix;
        bool usable = true;
    };
    Unit units[] = {{1e6, QLatin1Char('M')}, {1e3, QLatin1Char('k')}};
    for (Unit &unit : units) {
        for (const double tick : axis.ticks) {
            if (std::abs(tick) >= unit.size)
                unit.usable = unit.usable && whole(tick / (unit.size / 10));
        }
    }
    QStringList out;
    for (const double tick : axis.ticks) {
        if (!std::isfinite(tick)) {
            out.append(QStringLiteral("0"));
            continue;
        }
        QString text;
        for (const Unit &unit : units) {
            if (unit.usable && std::abs(tick) >= unit.size) {
                text = exact(tick / unit.size) + unit.suffix;
                break;
            }
        }
        out.append(text.isEmpty() ? exact(tick) : text);
    }
    return out;
}

double fraction(double value, double lower, double upper)
{
    if (!std::isfinite(value) || !std::isfinite(lower) || !std::isfinite(upper) || upper - lower <= 0)
        return 0.5;
    return std::clamp((value - lower) / (upper - lower), 0.0, 1.0);
}

} // namespace ChartScale
