#pragma once

#include "Data/Insights/CommDimension.h"
#include "Data/Insights/DashboardData.h"
#include "Main/Charts/TimeSeriesGeometry.h"

#include <QMap>
#include <QWidget>

class QLabel;
class ScoreComponentRow;
class TimeSeriesChart;

/// The content of the opened-up score card: how the period's Quill Score is made (one row per
/// scored dimension with its weight, the evidence note, the streak) beside the score over time
/// with its best value. Before any dictation it shows only an invitation.
class ScoreDetail : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreDetail(QWidget *parent = nullptr);

    /// `unit` is the period's bucket, the unit of the score's points over time.
    void setData(const DashboardData &data, TimeSeriesGeometry::Unit unit);

    /// The rows' order on the card.
    static const QList<CommDimension> &dimensionOrder();

    QLabel *invitation() const { return m_invitation; }
    ScoreComponentRow *row(CommDimension dimension) const { return m_rows.value(dimension); }
    QLabel *evidenceLabel() const { return m_evidence; }
    QLabel *streakLabel() const { return m_streak; }
    QLabel *waitingLabel() const { return m_waiting; }
    QLabel *bestLabel() const { return m_best; }
    TimeSeriesChart *chart() const { return m_chart; }

private:
    QWidget *buildExplained();
    QWidget *buildOverTime();

    QLabel *m_invitation = nullptr;
    QWidget *m_body = nullptr;
    QMap<CommDimension, ScoreComponentRow *> m_rows;
    QWidget *m_evidenceRow = nullptr;
    QLabel *m_evidence = nullptr;
    QWidget *m_streakRow = nullptr;
    QLabel *m_streak = nullptr;
    QLabel *m_waiting = nullptr;
    TimeSeriesChart *m_chart = nullptr;
    QLabel *m_best = nullptr;
};
