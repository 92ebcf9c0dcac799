#pragma once

#include "App/Style/Theme.h"
#include "Main/Charts/AxisChart.h"

/// A line through points in time, optionally with a fading area under it and dots on the points:
/// the score over time and the filler rate. One point draws only its dot (or nothing without
/// dots); the line needs two.
class LineChart : public AxisChart
{
    Q_OBJECT
public:
    struct Look
    {
        DynamicColor color;
        double lineWidth = 2;
        /// Opacity of the area's top; 0 draws no area.
        double areaOpacity = 0;
        /// Diameter of the dots; 0 draws none.
        double dotSize = 0;
        bool line = true;
    };

    explicit LineChart(const Look &look, QWidget *parent = nullptr);

    /// The points; `xs` are positions in time (milliseconds) spread from the first to the last.
    /// Without a fixed axis the value axis follows the values.
    void setPoints(const QList<double> &xs, const QList<double> &ys);
    /// Holds the value axis at `axis` whatever the values (the score's 0 to 100).
    void setFixedAxis(const ChartScale::Axis &axis);
    QList<double> ys() const { return m_ys; }

protected:
    void paintMarks(QPainter &painter, const QRectF &plot) override;

private:
    Look m_look;
    QList<double> m_xs;
    QList<double> m_ys;
    bool m_fixedAxis = false;
};
