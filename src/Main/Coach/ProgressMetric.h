#pragma once

#include "Data/Insights/CoachPeriod.h"
#include "Data/Insights/CommDimension.h"
#include "Data/Insights/CommunicationScore.h"
#include "Main/Charts/TimeSeriesGeometry.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class Calendar;
struct SessionFigures;

/// The measure the coach page's progress chart draws: the Quill score or one of its dimensions.
enum class ProgressMetric { overall, clarity, concision, directness, fluency, pace, vocabulary };

/// The scores of the dictations of one day, week or month, scored on their own: every measure the
/// chart can draw, so choosing another measure needs no new scoring.
struct ProgressGroup
{
    /// The first instant of the interval.
    QDateTime start;
    /// Indexed by ProgressMetric.
    std::array<int, 7> values{};

    bool operator==(const ProgressGroup &) const = default;
};

/// One point of the progress chart.
struct ProgressPoint
{
    QDateTime date;
    int value = 0;
    bool operator==(const ProgressPoint &) const = default;
};

namespace ProgressMetrics {
QString rawValue(ProgressMetric metric);
std::optional<ProgressMetric> fromRawValue(const QString &raw);
/// "Quill Score", then the dimension's display name.
QString label(ProgressMetric metric);
QList<ProgressMetric> allCases();
/// The dimension a metric names; none for the overall score.
std::optional<CommDimension> dimension(ProgressMetric metric);
/// The metric's value in `score`: the overall value, or the dimension's value (0 when the score
/// has none).
int value(ProgressMetric metric, const CommunicationScore &score);

/// The calendar interval that holds `when` for a period: the day for 7 and 30 days, the week (as
/// the system locale starts weeks) for 90 days, the month for All time. Invalid when the calendar
/// gives none.
QDateTime intervalStart(CoachPeriod period, const QDateTime &when, const Calendar &calendar);
/// The chart's bucket for a period's intervals: day, week or month.
TimeSeriesGeometry::Unit chartUnit(CoachPeriod period);

/// Groups measured dictations (oldest first) by interval and scores each group on its own.
QList<ProgressGroup> groups(const QList<SessionFigures> &figures, CoachPeriod period, const Calendar &calendar);
/// The chart's points for one measure, oldest first.
QList<ProgressPoint> series(const QList<ProgressGroup> &groups, ProgressMetric metric);
} // namespace ProgressMetrics
