#pragma once

#include "Main/Topics/TopicFigures.h"
#include "Main/Widgets/Card.h"

#include <functional>

class FlowLayout;
class QLabel;
class TimeSeriesChart;

/// "Topic trends": the words of the period's four leading topics per hour, day or month, one line
/// with a dot per point for each topic, in the topic's colour, with a legend of the topics under
/// it. With one point or none it says that trends need more than one point in time.
class TopicTrendsCard : public Card
{
    Q_OBJECT
public:
    explicit TopicTrendsCard(QWidget *parent = nullptr);

    void setTrends(DashboardPeriod period, const QStringList &topTopics, const QList<TopicFigures::TrendPoint> &points,
                   const std::function<QColor(const QString &)> &colorOf);

    const QList<TopicFigures::TrendPoint> &points() const { return m_points; }
    TimeSeriesChart *chart() const { return m_chart; }
    QLabel *messageLabel() const { return m_message; }
    /// The legend's entries, one per topic, in the order of the topics.
    QList<QLabel *> legendLabels() const;

    /// What a point's tooltip reads: "When: Mar 18, 2026", "Words: 120", "Topic: Planning".
    static QString pointText(const TopicFigures::TrendPoint &point, DashboardPeriod period);

    static constexpr int chartHeight = 220;
    /// The longest a legend entry's name is drawn; longer names are cut, the whole name in its tooltip.
    static constexpr int legendNameWidth = 160;

protected:
    void changeEvent(QEvent *event) override;

private:
    DashboardPeriod m_period = DashboardPeriod::all;
    QStringList m_topTopics;
    std::function<QColor(const QString &)> m_colorOf;
    QList<TopicFigures::TrendPoint> m_points;
    TimeSeriesChart *m_chart = nullptr;
    QWidget *m_legend = nullptr;
    FlowLayout *m_legendLayout = nullptr;
    QLabel *m_message = nullptr;
};
