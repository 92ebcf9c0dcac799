/*
 * Pure display arithmetic for the dashboard: metric and period names, trend chips, sparkline
 * series, filler rates, heatmap opacity and proportional widths. Every double that becomes an
 * integer passes through truncated or rounded. These map a value that is not finite to 0 and clamp
 * the rest to ±9e18 before converting, since converting a double outside qint64's range is
 * undefined. The period-to-unit mapping lives only in timeUnit, and chartUnit maps through it, so
 * the two cannot disagree.
 */
#include "Main/Dashboard/DashboardFigures.h"

#include "Data/Insights/InsightNumbers.h"

#include <algorithm>
#include <cmath>

namespace DashboardFigures {

namespace {
// Whole numbers cut toward zero, kept inside qint64 so no conversion of a huge or broken value
// is undefined.
qint64 truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Just under qint64's largest value of about 9.22e18, so the clamped double always converts
    // with a defined result.
    constexpr double limit = 9.0e18;
    return qint64(std::trunc(std::clamp(value, -limit, limit)));
}

qint64 rounded(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double limit = 9.0e18;
    return qint64(std::round(std::clamp(value, -limit, limit))); // half away from zero
}
} // namespace

QString rawValue(ChartMetric metric)
{
    switch (metric) {
    case ChartMetric::words: return QStringLiteral("Words");
    case ChartMetric::dictations: return QStringLiteral("Dictations");
    }
    // Reached only for a value outside the enumerators, which every case above already returns
    // for.
    Q_UNREACHABLE();
}

// An exact, case-sensitive match against rawValue: "Words" gives words, while "words" or any other
// text gives nullopt.
std::optional<ChartMetric> chartMetricFromRawValue(const QString &raw)
{
    for (const ChartMetric metric : allChartMetrics()) {
        if (rawValue(metric) == raw)
            return metric;
    }
    return std::nullopt;
}

QList<ChartMetric> allChartMetrics()
{
    return {ChartMetric::words, ChartMetric::dictations};
}

QString periodLabel(DashboardPeriod period)
{
    switch (period) {
    case DashboardPeriod::today: return QStringLiteral("Today");
    case DashboardPeriod::week: return QStringLiteral("7D");
    case DashboardPeriod::month: return QStringLiteral("30D");
    case DashboardPeriod::year: return QStringLiteral("Year");
    case DashboardPeriod::all: return QStringLiteral("All");
    }
    Q_UNREACHABLE();
}

QString activityTitle(DashboardPeriod period)
{
    return period == DashboardPeriod::today ? QStringLiteral("Activity per hour")
                                            : QStringLiteral("Activity over time");
}

QString wholeText(double value)
{
    // Negative rates read as 0: -3.7 cuts to -3 and shows "0", while 142.9 shows "142".
    return QString::number(std::max<qint64>(truncated(value), 0));
}

QString oneDecimalText(double value)
{
    // QString::number ignores the locale, so the separator is always a point.
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 1);
}

std::optional<Change> tileTrend(double current, std::optional<double> previous)
{
    // The negated comparisons also reject a NaN, since every comparison with NaN is false. A
    // previous value of 0 is refused here, before it could divide.
    if (!previous || !(*previous > 0) || !(current >= 0) || !std::isfinite(current) || !std::isfinite(*previous))
        return std::nullopt;
    // Example: current 112 against previous 100 gives 12, so "↑ 12%". Current 100.5 against 100
    // gives 0.5, under 1, so no chip. Current 0 against 5 gives "↓ 100%".
    const double change = (current - *previous) / *previous * 100.0;
    if (!std::isfinite(change) || std::abs(change) < 1.0)
        return std::nullopt;
    const QString arrow = change > 0 ? QStringLiteral("\u2191") : QStringLiteral("\u2193");
    return Change{change > 0,
                  arrow + QLatin1Char(' ') + QString::number(truncated(std::abs(change))) + QLatin1Char('%')};
}

std::optional<Change> scoreTrend(int overall, std::optional<int> previousOverall)
{
    // Example: 72 against 68 gives a diff of 4 and "↑ 4"; 68 against 72 gives "↓ 4".
    if (!previousOverall || *previousOverall == overall)
        return std::nullopt;
    const int diff = overall - *previousOverall;
    const QString arrow = diff > 0 ? QStringLiteral("\u2191") : QStringLiteral("\u2193");
    return Change{diff > 0, arrow + QLatin1Char(' ') + QString::number(std::abs(diff))};
}

QList<double> wordsSpark(const QList<ActivityBucket> &buckets)
{
    return barValues(buckets, ChartMetric::words);
}

QList<double> sessionsSpark(const QList<ActivityBucket> &buckets)
{
    return barValues(buckets, ChartMetric::dictations);
}

QList<double> minutesSpark(const QList<ActivityBucket> &buckets)
{
    QList<double> values;
    values.reserve(buckets.size());
    for (const ActivityBucket &bucket : buckets)
        values.append(double(bucket.durationMs) / 60000.0);
    return values;
}

QList<double> wpmSpark(const QList<ActivityBucket> &buckets)
{
    QList<double> values;
    for (const ActivityBucket &bucket : buckets) {
        // Buckets without timed speech are left out, so the line has no dips to 0.
        if (bucket.wpmCount > 0)
            values.append(bucket.wpmSum / double(bucket.wpmCount));
    }
    return values;
}

QList<double> barValues(const QList<ActivityBucket> &buckets, ChartMetric metric)
{
    QList<double> values;
    values.reserve(buckets.size());
    for (const ActivityBucket &bucket : buckets)
        values.append(double(metric == ChartMetric::words ? bucket.words : bucket.sessions));
    return values;
}

QList<FillerPoint> fillerPoints(const QList<ActivityBucket> &buckets)
{
    QList<FillerPoint> points;
    for (const ActivityBucket &bucket : buckets) {
        // Buckets without a dictation are skipped, so the list can be shorter than the buckets and
        // its dates need not be evenly spaced.
        if (bucket.sessions < 1)
            continue;
        // Example: 3 fillers in 150 raw words gives 2.0 per 100.
        const double rate = bucket.rawWords > 0 ? double(bucket.fillerCount) / double(bucket.rawWords) * 100.0 : 0.0;
        points.append({bucket.date, rate});
    }
    return points;
}

int peakHour(const QList<qint64> &hourHistogram)
{
    int peak = -1;
    qint64 most = 0;
    for (qsizetype hour = 0; hour < hourHistogram.size(); ++hour) {
        // The strict comparison keeps the first of equal hours, and since most starts at 0, a
        // histogram of zeros or negatives gives -1.
        if (hourHistogram[hour] > most) {
            most = hourHistogram[hour];
            peak = int(hour);
        }
    }
    return peak;
}

double heatOpacity(qint64 words, qint64 peak)
{
    if (words <= 0)
        return 0;
    // The peak is floored at 1 so a peak of 0 cannot divide by zero. Example: 300 words against a
    // peak of 400 is 0.75, not above 0.75, so 0.8.
    const double ratio = double(words) / double(std::max<qint64>(peak, 1));
    if (ratio > 0.75)
        return 1.0;
    if (ratio > 0.5)
        return 0.8;
    if (ratio > 0.25)
        return 0.55;
    return 0.3;
}

QString heatTooltip(const QDate &day, qint64 words)
{
    return InsightNumbers::userLocale().toString(day, QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
           + QString::number(words) + QStringLiteral(" words");
}

QString scoreRowCaption(double kept, double of, double weight)
{
    // kept is rounded, of is cut and weight is read as a fraction: 71.6, 100, 0.19 gives "72 of
    // 100, weighs 19%".
    return QString::number(rounded(kept)) + QStringLiteral(" of ") + QString::number(truncated(of))
           + QStringLiteral(", weighs ") + QString::number(rounded(weight * 100.0)) + QLatin1Char('%');
}

double barWidth(double area, double value, double whole, double minimum)
{
    // With no usable area the bar is just the minimum, never below 0.
    if (!std::isfinite(area) || area <= 0)
        return std::max(minimum, 0.0);
    double width = minimum;
    if (std::isfinite(value) && std::isfinite(whole) && whole > 0)
        width = std::max(minimum, area * std::max(value, 0.0) / whole);
    // Capped at the larger of area and minimum, so a minimum wider than the area still wins.
    return std::isfinite(width) ? std::min(width, std::max(area, minimum)) : minimum;
}

int sharePercent(qint64 words, qint64 total)
{
    if (total <= 0)
        return 0;
    // Multiplied first: 1/3 of 100 must read 33, as the floating point division does.
    return int(truncated(double(words) / double(total) * 100.0));
}

TimeUnit timeUnit(DashboardPeriod period)
{
    switch (period) {
    case DashboardPeriod::today: return TimeUnit::hour;
    case DashboardPeriod::week:
    case DashboardPeriod::month: return TimeUnit::day;
    case DashboardPeriod::year:
    case DashboardPeriod::all: return TimeUnit::month;
    }
    Q_UNREACHABLE();
}

TimeSeriesGeometry::Unit chartUnit(DashboardPeriod period)
{
    switch (timeUnit(period)) {
    case TimeUnit::hour: return TimeSeriesGeometry::Unit::hour;
    case TimeUnit::day: return TimeSeriesGeometry::Unit::day;
    case TimeUnit::month: return TimeSeriesGeometry::Unit::month;
    }
    Q_UNREACHABLE();
}

QString unitLabel(const QDateTime &date, TimeUnit unit, bool withYear)
{
    const QLocale locale = InsightNumbers::userLocale();
    switch (unit) {
    case TimeUnit::hour: return locale.toString(date, QStringLiteral("h AP"));
    case TimeUnit::day: return locale.toString(date, QStringLiteral("MMM d"));
    // The whole year: "Oct 25" would read as a day of October beside the day charts' "Mar 12".
    case TimeUnit::month: return locale.toString(date, withYear ? QStringLiteral("MMM yyyy") : QStringLiteral("MMM"));
    }
    Q_UNREACHABLE();
}

} // namespace DashboardFigures
