/*
 * Trims daily buckets to the last fourteen and turns each day with dictations into a filler rate
 * per 100 raw words.
 */
#include "Main/History/FillerTrend.h"

namespace FillerTrend {

QList<ActivityBucket> lastDays(const QList<ActivityBucket> &buckets)
{
    return buckets.size() > days ? buckets.mid(buckets.size() - days) : buckets;
}

QList<Point> points(const QList<ActivityBucket> &buckets)
{
    QList<Point> out;
    for (const ActivityBucket &b : buckets) {
        if (b.sessions < 1)
            continue;
        // For example, 3 fillers in 150 raw words gives 2.0.
        out.append({b.date, b.rawWords >= 1 ? double(b.fillerCount) / double(b.rawWords) * 100 : 0});
    }
    return out;
}

} // namespace FillerTrend
