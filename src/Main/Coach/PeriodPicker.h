#pragma once

#include "Data/Insights/CoachPeriod.h"

#include <QWidget>

class QButtonGroup;
class QPushButton;

/// The coach page's segmented choice of period: "7 days", "30 days", "90 days", "All time".
class PeriodPicker : public QWidget
{
    Q_OBJECT
public:
    explicit PeriodPicker(CoachPeriod period, QWidget *parent = nullptr);

    CoachPeriod period() const { return m_period; }
    /// Selects `period` as a click would, announcing the change.
    void choose(CoachPeriod period);
    QPushButton *segment(CoachPeriod period) const;

Q_SIGNALS:
    void periodChanged(CoachPeriod period);

private:
    void restyle();

    QButtonGroup *m_group = nullptr;
    CoachPeriod m_period;
};
