#pragma once

#include "Main/Charts/RadarGeometry.h"

#include <QWidget>

/// A radar of labelled fractions: spokes clockwise from the top, four grid rings, and the values
/// as a filled lime shape with dots. Knows nothing of scores. Fewer than three points draw nothing.
class RadarChart : public QWidget
{
    Q_OBJECT
public:
    explicit RadarChart(QWidget *parent = nullptr);

    void setPoints(const QList<RadarGeometry::Point> &points);
    QList<RadarGeometry::Point> points() const { return m_points; }

    QSize sizeHint() const override { return {190, 190}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<RadarGeometry::Point> m_points;
};
