#pragma once

#include "Main/Topics/TopicFigures.h"
#include "Main/Widgets/Card.h"

#include <functional>

class QChartView;
class QLabel;

/// "Topic trends": the words of the period's four leading topics per hour, day or month, one line
/// with a dot per point for each topic, in the topic's colour. With one point or none it says that
/// trends need more than one point in time.
class TopicTrendsCard : public Card
{
    Q_OBJECT
public:
    explicit TopicTrendsCard(QWidget *parent = nullptr);

    void setTrends(DashboardPeriod period, const QStringList &topTopics, const QList<TopicFigures::TrendPoint> &points,
                   const std::function<QColor(const QString &)> &colorOf);

    const QList<TopicFigures::TrendPoint> &points() const { return m_points; }
    QChartView *chartView() const { return m_view; }
    QLabel *messageLabel() const { return m_message; }

    static constexpr int chartHeight = 220;

protected:
    void changeEvent(QEvent *event) override;

private:
    DashboardPeriod m_period = DashboardPeriod::all;
    QStringList m_topTopics;
    std::function<QColor(const QString &)> m_colorOf;
    QList<TopicFigures::TrendPoint> m_points;
    QChartView *m_view = nullptr;
    QLabel *m_message = nullptr;
};
