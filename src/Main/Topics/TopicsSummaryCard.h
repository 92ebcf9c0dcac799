#pragma once

#include "Main/Topics/TopicFigures.h"
#include "Main/Widgets/Card.h"

#include <functional>

class QLabel;

/// "Your topics by words spoken": how many topics there are and which leads, then one bar row per
/// topic with its words and share of the period.
class TopicsSummaryCard : public Card
{
    Q_OBJECT
public:
    explicit TopicsSummaryCard(QWidget *parent = nullptr);

    /// Shows `totals` (most words first) with shares of `totalWords`; `colorOf` gives a topic's colour.
    void setTopics(const QList<TopicFigures::Total> &totals, qint64 totalWords,
                   const std::function<QColor(const QString &)> &colorOf);

    /// The value label of a statistic: "Total topics", "Top topic" or "Most discussed".
    QLabel *statValue(const QString &label) const;

    static constexpr int nameWidth = 140;
    /// The longest a statistic's value is drawn ("Top topic" holds a name of any length).
    static constexpr int statWidth = 220;
    static constexpr int shareWidth = 120;

private:
    QWidget *miniStat(const QString &symbol, const QString &label);

    QHash<QString, QLabel *> m_stats;
    QWidget *m_rows = nullptr;
};
