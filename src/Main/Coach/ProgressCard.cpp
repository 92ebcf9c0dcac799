/*
 * Draws the chosen measure over the period as a line chart, with a combo box in the title row to
 * pick the measure. setGroups stores the already-scored groups and the period; rebuild then takes
 * one measure's series from them, so changing the measure needs no new scoring. With fewer than
 * two points the body is an empty-state message and chart() is null.
 */
#include "Main/Coach/ProgressCard.h"

#include "Main/Charts/ChartGeometry.h"
#include "Main/Charts/TimeSeriesChart.h"

#include <QComboBox>

namespace {
constexpr int chartHeight = 170;
}

ProgressCard::ProgressCard(QWidget *parent)
    : CoachPanel(QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("Recent progress"),
                 QStringLiteral("Your scores across this period."), parent)
{
    setObjectName(QStringLiteral("progressCard"));
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("metricPicker"));
    m_picker->setAccessibleName(QStringLiteral("Measure"));
    m_picker->setFixedWidth(150);
    // Items are added in allCases order, so a combo index maps straight back to a metric in the
    // handler below.
    for (ProgressMetric m : ProgressMetrics::allCases())
        m_picker->addItem(ProgressMetrics::label(m), ProgressMetrics::rawValue(m));
    setTrailing(m_picker);
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QList<ProgressMetric> all = ProgressMetrics::allCases();
        // Index -1 (no selection) and a re-pick of the current metric cause no rebuild.
        if (index >= 0 && index < all.size() && all.at(index) != m_metric) {
            m_metric = all.at(index);
            rebuild();
        }
    });
    rebuild();
}

void ProgressCard::setGroups(const QList<ProgressGroup> &groups, CoachPeriod period)
{
    m_groups = groups;
    m_period = period;
    rebuild();
}

void ProgressCard::setMetric(ProgressMetric metric)
{
    // Works through the picker, so the change signal does the rebuild. A metric missing from
    // allCases gives index -1, which clears the selection and leaves the metric unchanged.
    m_picker->setCurrentIndex(int(ProgressMetrics::allCases().indexOf(metric)));
}

void ProgressCard::rebuild()
{
    const QList<ProgressPoint> points = ProgressMetrics::series(m_groups, m_metric);
    // One point cannot draw a line, so zero or one group shows the empty state.
    if (points.size() < 2) {
        m_chart = nullptr;
        setBody(emptyState(QStringLiteral("Two or more points in this period draw the line. Keep dictating.")));
        return;
    }
    TimeSeriesChart::Series measure{ProgressMetrics::label(m_metric), Theme::chartLime(), {}};
    for (const ProgressPoint &p : points)
        measure.points.append({p.date, double(p.value), {}});
    // A point of symbol area 40 is about 6 across.
    m_chart = new TimeSeriesChart({2, 6.3, 0, 4});
    m_chart->setObjectName(QStringLiteral("progressChart"));
    m_chart->setAccessibleName(ProgressMetrics::label(m_metric));
    m_chart->setFixedHeight(chartHeight);
    // The vertical axis is fixed to the percent range rather than fitted to the data, so lines
    // from different measures share one scale.
    m_chart->setFixedAxis(ChartGeometry::percentAxis());
    m_chart->setSeries({measure}, ProgressMetrics::chartUnit(m_period));
    setBody(m_chart);
}
