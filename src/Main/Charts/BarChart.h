#pragma once

#include "App/Style/Theme.h"
#include "Main/Charts/AxisChart.h"

/// A bar chart with rounded tops and square feet: one bar per value in equal slots, a value axis
/// with automatic marks. Hovering a bar shows its tooltip.
class BarChart : public AxisChart
{
    Q_OBJECT
public:
    /// Bars `widthRatio` of their slot wide, tops rounded by `radius`, filled with `fill`.
    BarChart(double widthRatio, double radius, const DynamicColor &fill, QWidget *parent = nullptr);

    /// New bars, with one tooltip each (missing ones show none). The value axis follows them.
    void setBars(const QList<double> &values, const QStringList &tooltips = {});
    QList<double> values() const { return m_values; }
    /// The tooltip of the bar whose slot holds `position`, empty elsewhere.
    QString toolTipAt(const QPoint &position) const;

protected:
    bool event(QEvent *event) override;
    void paintMarks(QPainter &painter, const QRectF &plot) override;

private:
    double m_widthRatio;
    double m_radius;
    DynamicColor m_fill;
    QList<double> m_values;
    QStringList m_tooltips;
};
