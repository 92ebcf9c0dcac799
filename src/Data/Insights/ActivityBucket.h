#pragma once

#include <QDateTime>

/// One bar of the activity chart and one point of the filler trend: the dictations of one hour,
/// day or month. Identified by `date`, the start of that hour, day or month.
struct ActivityBucket
{
    QDateTime date;
    qint64 words = 0;
    qint64 sessions = 0;
    qint64 fillerCount = 0;
    qint64 rawWords = 0;
    qint64 durationMs = 0;
    /// Sum and number of the positive rates; a count of 0 means no timed speech.
    double wpmSum = 0;
    qint64 wpmCount = 0;

    bool operator==(const ActivityBucket &) const = default;
};
