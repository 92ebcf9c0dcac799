#pragma once

#include "Main/Charts/ChartScale.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

/// The frame shared by the painted charts: value marks at the left, each a grid line with its
/// label, and labels under chosen slots or positions along the bottom, no grid there. Subclasses
/// paint their marks inside `plotArea()`.
class AxisChart : public QWidget
{
    Q_OBJECT
public:
    explicit AxisChart(QWidget *parent = nullptr);

    /// The vertical scale, its marks labelled by `ChartScale::labels()`.
    void setAxis(const ChartScale::Axis &axis);
    ChartScale::Axis axis() const { return m_axis; }
    /// What the value marks read, bottom to top.
    QStringList valueLabels() const { return ChartScale::labels(m_axis); }
    /// Labels along the bottom at fractions 0..1 of the plot's width.
    void setBottomLabels(const QList<QPair<double, QString>> &labels);
    QList<QPair<double, QString>> bottomLabels() const { return m_bottomLabels; }
    /// Off: no axes at all; the marks fill the widget (the score tile's faint chart).
    void setAxesVisible(bool visible);

protected:
    QRectF plotArea() const;
    void paintEvent(QPaintEvent *event) override;
    /// Draws the marks inside `plot`, after the grid.
    virtual void paintMarks(QPainter &painter, const QRectF &plot) = 0;

private:
    ChartScale::Axis m_axis;
    QList<QPair<double, QString>> m_bottomLabels;
    bool m_axesVisible = true;
};
