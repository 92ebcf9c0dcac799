#pragma once

#include "App/Style/Theme.h"
#include "Data/Insights/Calendar.h"
#include "Main/Charts/TimeSeriesGeometry.h"

#include <QWidget>

#include <optional>

/// Values over time as lines with dots, one line per series: the filler rate, the score over time,
/// the coach's progress, the topics' trends. The time axis is a row of calendar buckets and each
/// time label stands under the bucket it names; value marks are grid lines with their labels at
/// the right. Hovering a dot shows its tooltip. Colours are resolved when painting, so the chart
/// follows its window between light and dark.
class TimeSeriesChart : public QWidget
{
    Q_OBJECT
public:
    struct Point
    {
        QDateTime date;
        double value = 0;
        /// Shown while the pointer rests on the point's dot; empty shows none.
        QString toolTip;
    };

    struct Series
    {
        QString name;
        DynamicColor color;
        QList<Point> points;
    };

    struct Look
    {
        double lineWidth = 2;
        /// Diameter of the dots; 0 draws none.
        double dotSize = 0;
        /// Opacity of the top of a fading area under a single series' line; 0 draws none.
        double areaOpacity = 0;
        /// About how many value marks the automatic axis aims for.
        int valueTicks = 4;
        /// At most this many time labels; 0: as many as fit.
        int timeLabels = 0;
    };

    explicit TimeSeriesChart(const Look &look, QWidget *parent = nullptr);

    /// New series over buckets of `unit`; the value axis follows them unless it is fixed.
    void setSeries(const QList<Series> &series, TimeSeriesGeometry::Unit unit);
    const QList<Series> &series() const { return m_series; }
    TimeSeriesGeometry::Unit unit() const { return m_unit; }
    /// Holds the value axis at `axis` whatever the values.
    void setFixedAxis(const ChartScale::Axis &axis);
    /// The zone the buckets are read in; the system's unless set.
    void setCalendar(const Calendar &calendar);

    /// Where everything stands at the chart's present size.
    TimeSeriesGeometry::Layout currentLayout() const;
    /// The tooltip of the dot nearest to `position` within reach, empty elsewhere.
    QString toolTipAt(const QPoint &position) const;
    QRectF plotArea() const;
    /// What the value marks read, bottom to top.
    QStringList valueLabels() const;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ChartScale::Axis valueAxis() const;
    int mostLabels(const QRectF &plot) const;

    Look m_look;
    QList<Series> m_series;
    TimeSeriesGeometry::Unit m_unit = TimeSeriesGeometry::Unit::day;
    std::optional<ChartScale::Axis> m_fixedAxis;
    Calendar m_calendar;
};
