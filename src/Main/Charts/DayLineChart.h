#pragma once

#include "Main/Charts/DayLineGeometry.h"

#include <QWidget>

/// A line through daily values with a dot on each day, over the value axis's grid lines, with the
/// values labelled at the left and a few days under the plot. Without values it still draws its
/// axis. Each point's day and value are in the accessible description.
class DayLineChart : public QWidget
{
    Q_OBJECT
public:
    explicit DayLineChart(QWidget *parent = nullptr);

    void setValues(const QList<DayLineGeometry::DayValue> &values);
    QList<DayLineGeometry::DayValue> values() const { return m_values; }

    /// The plot area inside the widget, left of which the value labels go.
    QRectF plotArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DayLineGeometry::DayValue> m_values;
};
