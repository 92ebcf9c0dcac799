#pragma once

#include "Data/Insights/ActivityBucket.h"
#include "Data/Insights/CommunicationScore.h"
#include "Data/Insights/PeriodStats.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

/// Everything the dashboard shows for one period. A plain value: nothing in it refers to the store.
/// Default-constructed it is the empty value the dashboard shows before the first load.
struct DashboardData
{
    struct AppWords
    {
        QString name;
        std::optional<QString> bundleId;
        qint64 words = 0;
        bool operator==(const AppWords &) const = default;
    };
    struct TopicWords
    {
        QString name;
        qint64 words = 0;
        bool operator==(const TopicWords &) const = default;
    };
    struct HabitCount
    {
        QString label;
        qint64 count = 0;
        bool operator==(const HabitCount &) const = default;
    };
    struct ScorePoint
    {
        QDateTime date;
        int score = 0;
        bool operator==(const ScorePoint &) const = default;
    };

    PeriodStats current;
    /// Absent for `all`; all zeros when the previous window holds no dictation.
    std::optional<PeriodStats> previous;
    /// Oldest first.
    QList<ActivityBucket> buckets;
    /// At most 5, most words first.
    QList<AppWords> topApps;
    /// At most 6, most words first.
    QList<TopicWords> topics;
    QList<HabitCount> habits;
    QList<HabitCount> habitsPrevious;
    /// Words dictated at each local hour of day, 24 entries.
    QList<qint64> hourHistogram = QList<qint64>(24, 0);
    /// One point per bucket unit with at least one dictation, oldest first.
    QList<ScorePoint> scoreSeries;
    int streakDays = 0;
    CommunicationScore commScore;
    /// Local start of a day to the words dictated that day, over the last 120 days.
    QMap<QDateTime, qint64> heatmap;

    // Texts (pure; DashboardDataTexts.cpp).

    /// The one-sentence insight of the period.
    QString insight() const;
    /// Speaking time of the current period, such as "1h 2m", "2m 5s" or "45s".
    QString totalDurationText() const;
    /// Minutes saved against typing at 40 words per minute, such as "1h 10m" or "0m".
    QString timeSavedText() const;
    /// Change badge of a value against the previous period's: "level", "▲ 12%" or "▼ 20%"; nothing
    /// without a previous value above 0. `lowerIsBetter` does not change the text.
    static std::optional<QString> deltaText(double current, std::optional<double> previous, bool lowerIsBetter);

    bool operator==(const DashboardData &) const = default;
};
