#include "Data/Insights/InsightNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace InsightNumbers {

namespace {
qint64 clampedToInt64(double value)
{
    if (!std::isfinite(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}
} // namespace

qint64 rounded(double value)
{
    return clampedToInt64(std::round(value));
}

qint64 truncated(double value)
{
    return clampedToInt64(std::trunc(value));
}

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    // std::to_chars rounds the exact binary value like printf (3.25 gives "3.2") and, unlike
    // printf, never follows the C library's locale, which Qt sets from the environment.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QLocale userLocale()
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString grouped(qint64 value)
{
    return userLocale().toString(value);
}

} // namespace InsightNumbers
