#pragma once

#include "Data/Insights/ActivityBucket.h"
#include "Data/Insights/DashboardPeriod.h"
#include "Main/Charts/TimeSeriesGeometry.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

/// What the dashboard's activity chart plots. The raw values are also the texts of its picker.
enum class ChartMetric { words, dictations };

/// The dashboard's display arithmetic: the texts, chips and series it draws from a DashboardData.
/// Pure functions, no widgets; every result is finite and every text free of "nan" whatever goes in.
namespace DashboardFigures {

/// A change badge: its text (arrow and number written in) and whether it reads as a rise.
struct Change
{
    bool up = false;
    QString text;
    bool operator==(const Change &) const = default;
};

QString rawValue(ChartMetric metric);
std::optional<ChartMetric> chartMetricFromRawValue(const QString &raw);
QList<ChartMetric> allChartMetrics();

/// The label of a period in the picker: "Today", "7D", "30D", "Year", "All".
QString periodLabel(DashboardPeriod period);
/// "Activity per hour" for today, "Activity over time" for every other period.
QString activityTitle(DashboardPeriod period);

/// A rate cut toward zero to plain digits, no grouping; not a number or negative gives "0".
QString wholeText(double value);
/// One decimal, a point as separator ("2.5"); not a number gives "0.0".
QString oneDecimalText(double value);

/// A stat tile's chip: "↑ 12%" or "↓ 37%"; none without a previous value above 0, for a
/// current value below 0 or not a number, or for a change under 1 % either way.
std::optional<Change> tileTrend(double current, std::optional<double> previous);
/// The score tile's chip: "↑ 4" or "↓ 12" points; none without a previous score or when equal.
std::optional<Change> scoreTrend(int overall, std::optional<int> previousOverall);

/// The sparklines of the four plain tiles, one value per bucket (Avg WPM only over buckets with
/// timed speech).
QList<double> wordsSpark(const QList<ActivityBucket> &buckets);
QList<double> sessionsSpark(const QList<ActivityBucket> &buckets);
QList<double> minutesSpark(const QList<ActivityBucket> &buckets);
QList<double> wpmSpark(const QList<ActivityBucket> &buckets);

/// The activity chart's bar heights under `metric`, one per bucket.
QList<double> barValues(const QList<ActivityBucket> &buckets, ChartMetric metric);
/// The filler chart's points: filler per 100 raw words of each bucket holding a dictation (0
/// without raw words), with the bucket's start.
struct FillerPoint
{
    QDateTime date;
    double rate = 0;
};
QList<FillerPoint> fillerPoints(const QList<ActivityBucket> &buckets);

/// The index of the busiest hour (the first of equal ones), or -1 when every hour holds 0.
int peakHour(const QList<qint64> &hourHistogram);

/// The opacity of a heatmap day's lime fill for `words` against the busiest day `peak`: 1.0 above
/// 0.75 of it, 0.8 above 0.5, 0.55 above 0.25, 0.3 above 0; 0 for no words (drawn as an empty day).
double heatOpacity(qint64 words, qint64 peak);
/// The heatmap cell's tooltip: "Mar 18, 2026, 420 words".
QString heatTooltip(const QDate &day, qint64 words);

/// The caption of a score row: "72 of 100, weighs 19%".
QString scoreRowCaption(double kept, double of, double weight);

/// The width of a proportional bar: `area` × `value` ÷ `whole`, never below `minimum` nor above
/// `area`; a `whole` of 0 (or anything not a number) gives `minimum`.
double barWidth(double area, double value, double whole, double minimum);
/// A topic's share of `total` in whole percent, cut toward zero; 0 for a total of 0.
int sharePercent(qint64 words, qint64 total);

/// The period's time unit: hour for today, day for week and month, month for year and all.
enum class TimeUnit { hour, day, month };
TimeUnit timeUnit(DashboardPeriod period);
/// The same unit for the time-series charts.
TimeSeriesGeometry::Unit chartUnit(DashboardPeriod period);
/// An axis label of a bucket start in `unit` ("3 PM", "Mar 18", "Mar").
QString unitLabel(const QDateTime &date, TimeUnit unit, bool withYear = false);

} // namespace DashboardFigures
