#pragma once

#include "Data/Insights/CoachPeriod.h"
#include "Main/Coach/CoachPanel.h"
#include "Main/Coach/ProgressMetric.h"

class TimeSeriesChart;
class QComboBox;

/// "Recent progress": the chosen measure scored afresh for every day, week or month of the period,
/// as a line with points, with a picker of the measure in the card's title row.
class ProgressCard : public CoachPanel
{
    Q_OBJECT
public:
    explicit ProgressCard(QWidget *parent = nullptr);

    void setGroups(const QList<ProgressGroup> &groups, CoachPeriod period);
    ProgressMetric metric() const { return m_metric; }
    void setMetric(ProgressMetric metric);
    QComboBox *metricPicker() const { return m_picker; }
    /// The chart while there are two points or more.
    TimeSeriesChart *chart() const { return m_chart; }

private:
    void rebuild();

    QComboBox *m_picker = nullptr;
    TimeSeriesChart *m_chart = nullptr;
    QList<ProgressGroup> m_groups;
    CoachPeriod m_period = CoachPeriod::month;
    ProgressMetric m_metric = ProgressMetric::overall;
};
