#pragma once

#include <QString>

#include <cmath>
#include <limits>

/// What a chart test checks the value axis against: what a mark's label reads as, and whether
/// the step between marks is a round one.
namespace AxisMarks {

/// What a label stands for: its number, in thousands with a "k", in millions with an "M"; NaN
/// for a label that is no number.
inline double readBack(QString label)
{
    double unit = 1;
    if (label.endsWith(QLatin1Char('k')))
        unit = 1e3;
    else if (label.endsWith(QLatin1Char('M')))
        unit = 1e6;
    if (unit > 1)
        label.chop(1);
    bool ok = false;
    const double value = label.toDouble(&ok);
    return ok ? value * unit : std::numeric_limits<double>::quiet_NaN();
}

/// Whether `step` is 1, 2 or 5 times a power of ten.
inline bool isRoundStep(double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return false;
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / power;
    for (const double round : {1.0, 2.0, 5.0}) {
        if (std::abs(mantissa - round) <= 1e-9 * round)
            return true;
    }
    return false;
}

} // namespace AxisMarks
