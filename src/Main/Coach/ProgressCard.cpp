#include "Main/Coach/ProgressCard.h"

#include "Main/Charts/ProgressChart.h"

#include <QComboBox>

ProgressCard::ProgressCard(QWidget *parent)
    : CoachPanel(QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("Recent progress"),
                 QStringLiteral("Your scores across this period."), parent)
{
    setObjectName(QStringLiteral("progressCard"));
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("metricPicker"));
    m_picker->setAccessibleName(QStringLiteral("Measure"));
    m_picker->setFixedWidth(150);
    for (ProgressMetric m : ProgressMetrics::allCases())
        m_picker->addItem(ProgressMetrics::label(m), ProgressMetrics::rawValue(m));
    setTrailing(m_picker);
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QList<ProgressMetric> all = ProgressMetrics::allCases();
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
    m_picker->setCurrentIndex(int(ProgressMetrics::allCases().indexOf(metric)));
}

void ProgressCard::rebuild()
{
    const QList<ProgressPoint> points = ProgressMetrics::series(m_groups, m_metric);
    if (points.size() < 2) {
        m_chart = nullptr;
        setBody(emptyState(QStringLiteral("Two or more points in this period draw the line. Keep dictating.")));
        return;
    }
    QList<QDateTime> dates;
    QList<int> values;
    for (const ProgressPoint &p : points) {
        dates.append(p.date);
        values.append(p.value);
    }
    m_chart = new ProgressChart;
    m_chart->setObjectName(QStringLiteral("progressChart"));
    m_chart->setAccessibleName(ProgressMetrics::label(m_metric));
    m_chart->setSeries(dates, values,
                       m_period == CoachPeriod::all ? QStringLiteral("MMM yyyy") : QStringLiteral("d MMM"));
    setBody(m_chart);
}
