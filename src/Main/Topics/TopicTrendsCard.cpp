#include "Main/Topics/TopicTrendsCard.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Charts/ChartScale.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace {

QString dateFormat(TopicFigures::BucketUnit unit)
{
    switch (unit) {
    case TopicFigures::BucketUnit::hour: return QStringLiteral("h AP");
    case TopicFigures::BucketUnit::day: return QStringLiteral("MMM d");
    case TopicFigures::BucketUnit::month: return QStringLiteral("MMM yyyy");
    }
    return QString();
}

/// Half a bucket in milliseconds: the padding that keeps a lone date off the axis' ends.
qint64 halfBucket(TopicFigures::BucketUnit unit)
{
    switch (unit) {
    case TopicFigures::BucketUnit::hour: return 1800LL * 1000;
    case TopicFigures::BucketUnit::day: return 12LL * 3600 * 1000;
    case TopicFigures::BucketUnit::month: return 15LL * 24 * 3600 * 1000;
    }
    return 0;
}

} // namespace

TopicTrendsCard::TopicTrendsCard(QWidget *parent)
    : Card(QStringLiteral("Topic trends"), parent)
{
    setObjectName(QStringLiteral("topicTrends"));
    setFillHeight(true);

    m_message = new QLabel(QStringLiteral("Trends appear once a topic spans more than one point in time."), this);
    m_message->setObjectName(QStringLiteral("trendsMessage"));
    m_message->setFont(Typography::font(TextStyle::caption));
    m_message->setWordWrap(true);
    Typography::setTextColor(m_message, Typography::secondaryText());
    content()->addWidget(m_message);

    auto *chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(Typography::font(TextStyle::caption2));
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("trendsChart"));
    m_view->setAccessibleName(QStringLiteral("Topic trends"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFixedHeight(chartHeight);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->hide();
    content()->addWidget(m_view);
}

void TopicTrendsCard::changeEvent(QEvent *event)
{
    Card::changeEvent(event);
    // The chart draws with colours resolved when it was built; rebuild it for light or dark.
    if (event->type() == QEvent::PaletteChange && m_colorOf)
        setTrends(m_period, m_topTopics, QList<TopicFigures::TrendPoint>(m_points), m_colorOf);
}

void TopicTrendsCard::setTrends(DashboardPeriod period, const QStringList &topTopics,
                                const QList<TopicFigures::TrendPoint> &points,
                                const std::function<QColor(const QString &)> &colorOf)
{
    m_period = period;
    m_topTopics = topTopics;
    m_colorOf = colorOf;
    m_points = points;
    setTrailingText(TopicFigures::trendsNote(period, int(topTopics.size())));
    const bool drawn = points.size() > 1;
    m_message->setVisible(!drawn);
    m_view->setVisible(drawn);

    QChart *chart = m_view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    if (!drawn)
        return;

    const TopicFigures::BucketUnit unit = TopicFigures::bucketUnit(period);
    const QColor grid = Theme::gridLine().resolve(palette());
    const QColor labels = Typography::secondaryText().resolve(palette());
    const QFont labelFont = Typography::font(TextStyle::caption2);

    // The chart's theme restyles an axis when it is added, so the look is set afterwards.
    auto *x = new QDateTimeAxis;
    chart->addAxis(x, Qt::AlignBottom);
    x->setFormat(dateFormat(unit));
    x->setGridLineVisible(false);
    x->setLabelsFont(labelFont);
    x->setLabelsColor(labels);
    x->setLineVisible(false);
    const qint64 first = points.first().date.toMSecsSinceEpoch();
    const qint64 last = points.last().date.toMSecsSinceEpoch();
    const qint64 pad = halfBucket(unit);
    x->setRange(QDateTime::fromMSecsSinceEpoch(first - pad), QDateTime::fromMSecsSinceEpoch(last + pad));
    x->setTickCount(std::clamp(int((last - first) / std::max<qint64>(1, 2 * pad)) + 1, 2, 6));

    QList<double> values;
    for (const TopicFigures::TrendPoint &p : points)
        values.append(double(p.words));
    const ChartScale::Axis scale = ChartScale::axis(values, true, 4);
    auto *y = new QValueAxis;
    chart->addAxis(y, Qt::AlignLeft);
    y->setRange(scale.lower, scale.upper);
    y->setTickCount(int(std::max<qsizetype>(2, scale.ticks.size())));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setGridLineColor(grid);
    y->setLabelsFont(labelFont);
    y->setLabelsColor(labels);
    y->setLineVisible(false);

    for (const QString &topic : topTopics) {
        const QColor color = colorOf(topic);
        auto *line = new QLineSeries(chart);
        line->setName(topic);
        line->setPen(QPen(color, 2));
        auto *dots = new QScatterSeries(chart);
        dots->setName(topic);
        dots->setColor(color);
        dots->setBorderColor(color);
        dots->setMarkerSize(std::sqrt(40.0) * 1.2);
        for (const TopicFigures::TrendPoint &p : points) {
            if (p.topic != topic)
                continue;
            const QPointF at(double(p.date.toMSecsSinceEpoch()), double(p.words));
            line->append(at);
            dots->append(at);
        }
        for (QAbstractSeries *series : {static_cast<QAbstractSeries *>(line), static_cast<QAbstractSeries *>(dots)}) {
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
        // One legend entry per topic: the dots' twin stays out of it.
        for (QLegendMarker *marker : chart->legend()->markers(dots))
            marker->setVisible(false);
        connect(dots, &QScatterSeries::hovered, m_view, [this, topic, unit](const QPointF &point, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(point.x()));
            QToolTip::showText(QCursor::pos(),
                               QStringLiteral("When: ") + when.toString(dateFormat(unit)) + QStringLiteral("\nWords: ")
                                   + QString::number(qint64(point.y())) + QStringLiteral("\nTopic: ") + topic,
                               m_view);
        });
    }
    chart->legend()->setFont(labelFont);
    chart->legend()->setLabelColor(Typography::primaryText().resolve(palette()));
    chart->legend()->setVisible(true);
}
