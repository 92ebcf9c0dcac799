#pragma once

#include "Data/Insights/ActivityBucket.h"

#include <QDateTime>
#include <QList>

/// The history page's filler trend: daily filler rates of the last 14 days.
namespace FillerTrend {

constexpr int days = 14;

struct Point
{
    QDateTime day;
    /// Filler matches per 100 raw words of that day; 0 when it has no raw words.
    double fillersPer100Words = 0;

    bool operator==(const Point &) const = default;
};

/// The last `days` of `buckets` (daily, oldest first).
QList<ActivityBucket> lastDays(const QList<ActivityBucket> &buckets);
/// One point per bucket with at least one dictation, oldest first; days without dictations are
/// left out.
QList<Point> points(const QList<ActivityBucket> &buckets);

} // namespace FillerTrend
