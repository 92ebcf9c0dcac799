/*
 * Builds the topic trends card. setTrends stores its inputs and shows either a message or the
 * chart with a legend. It turns the trend points into one chart series and one legend entry per
 * top topic, in the order the topics are given. Colours come from a function supplied by the
 * caller, which is kept so that a palette change can rebuild the whole card from the same data.
 * pointText composes each point's tooltip from the period's bucket unit.
 */
#include "Main/Topics/TopicTrendsCard.h"

#include "App/Style/Typography.h"
#include "Data/Insights/InsightNumbers.h"
#include "Main/Charts/TimeSeriesChart.h"
#include "Main/Widgets/FlowLayout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int swatchSize = 8;

// Maps the figures' bucket unit onto the chart's own. The return after the switch is reached only
// by a value outside the three enumerators.
TimeSeriesGeometry::Unit chartUnit(TopicFigures::BucketUnit unit)
{
    switch (unit) {
    case TopicFigures::BucketUnit::hour: return TimeSeriesGeometry::Unit::hour;
    case TopicFigures::BucketUnit::day: return TimeSeriesGeometry::Unit::day;
    case TopicFigures::BucketUnit::month: return TimeSeriesGeometry::Unit::month;
    }
    return TimeSeriesGeometry::Unit::month;
}

/// A topic's colour in the legend.
class Swatch : public QWidget
{
public:
    Swatch(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(swatchSize, swatchSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

} // namespace

TopicTrendsCard::TopicTrendsCard(QWidget *parent)
    : Card(QStringLiteral("Topic trends"), parent)
{
    setObjectName(QStringLiteral("topicTrends"));
    setFillHeight(true);

    // The card starts with only this message showing, because the chart and the legend below are
    // hidden until setTrends has more than one point.
    m_message = new QLabel(QStringLiteral("Trends appear once a topic spans more than one point in time."), this);
    m_message->setObjectName(QStringLiteral("trendsMessage"));
    m_message->setFont(Typography::font(TextStyle::caption));
    m_message->setWordWrap(true);
    Typography::setTextColor(m_message, Typography::secondaryText());
    content()->addWidget(m_message);

    // A point of symbol area 40 is about 6 across.
    m_chart = new TimeSeriesChart({2, 6.3, 0, 4}, this);
    m_chart->setObjectName(QStringLiteral("trendsChart"));
    m_chart->setAccessibleName(QStringLiteral("Topic trends"));
    m_chart->setFixedHeight(chartHeight);
    m_chart->hide();
    content()->addWidget(m_chart);

    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("trendsLegend"));
    // Legend entries flow onto further rows when the card is too narrow to hold them all on one
    // line.
    m_legendLayout = new FlowLayout(m_legend, 14, 4);
    m_legendLayout->setContentsMargins(0, 0, 0, 0);
    m_legend->hide();
    content()->addWidget(m_legend);
}

QList<QLabel *> TopicTrendsCard::legendLabels() const
{
    // This works only through the object name that setTrends gives each legend's name label.
    return m_legend->findChildren<QLabel *>(QStringLiteral("legendName"));
}

QString TopicTrendsCard::pointText(const TopicFigures::TrendPoint &point, DashboardPeriod period)
{
    return QStringLiteral("When: ")
           + TimeSeriesGeometry::whenText(point.date, chartUnit(TopicFigures::bucketUnit(period)))
           + QStringLiteral("\nWords: ") + InsightNumbers::grouped(point.words) + QStringLiteral("\nTopic: ")
           + point.topic;
}

void TopicTrendsCard::changeEvent(QEvent *event)
{
    Card::changeEvent(event);
    // A topic without a colour of its own takes the purple of the window's light or dark.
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
    // The count is taken over all topics together. Two topics with one point each therefore still
    // draw the chart, each with a single dot.
    const bool drawn = points.size() > 1;
    m_message->setVisible(!drawn);
    m_chart->setVisible(drawn);
    m_legend->setVisible(drawn);

    QList<TimeSeriesChart::Series> series;
    // The legend is rebuilt on every call, so entries follow the current topics.
    m_legendLayout->clear();
    for (const QString &topic : topTopics) {
        const QColor color = colorOf(topic);
        // The same colour is given for light and dark because colorOf has already resolved it.
        TimeSeriesChart::Series line{topic, DynamicColor{color, color}, {}};
        // Each topic's points keep the order of `points`. A top topic with no points still gets an
        // empty series and a legend entry.
        for (const TopicFigures::TrendPoint &p : points) {
            if (p.topic == topic)
                line.points.append({p.date, double(p.words), pointText(p, period)});
        }
        series.append(line);

        auto *entry = new QWidget(m_legend);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(new Swatch(color, entry), 0, Qt::AlignVCenter);
        auto *name = new QLabel(entry);
        name->setObjectName(QStringLiteral("legendName"));
        name->setTextFormat(Qt::PlainText);
        name->setFont(Typography::font(TextStyle::caption2));
        // The name is cut at legendNameWidth in the label's own font, while the tooltip and the
        // accessible name keep it whole.
        name->setText(name->fontMetrics().elidedText(topic, Qt::ElideRight, legendNameWidth));
        name->setToolTip(topic);
        name->setAccessibleName(topic);
        Typography::setTextColor(name, Typography::primaryText());
        row->addWidget(name);
        m_legendLayout->addWidget(entry);
    }
    m_chart->setSeries(series, chartUnit(TopicFigures::bucketUnit(period)));
}
