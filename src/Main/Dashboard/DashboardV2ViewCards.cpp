// The dashboard's cards below the tiles: how each is built, and how each shows the data held.

#include "Main/Dashboard/DashboardV2View.h"

#include "App/Style/Typography.h"
#include "Data/Insights/InsightNumbers.h"
#include "Data/Topics/TopicTagger.h"
#include "Main/Charts/BarChart.h"
#include "Main/Charts/ChartGeometry.h"
#include "Main/Charts/HeatmapLayout.h"
#include "Main/Charts/HeatmapLegend.h"
#include "Main/Charts/HeatmapView.h"
#include "Main/Charts/TimeSeriesChart.h"
#include "Main/Dashboard/CapsuleBar.h"
#include "Main/Dashboard/TextButton.h"
#include "Main/Page/PageContext.h"
#include "Main/Widgets/AppIconView.h"
#include "Main/Widgets/CapsuleLabel.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The window length given to the heatmap grid; the active-days caption writes its own "of 120
// days", so both must change together.
constexpr int heatmapDays = 120;
// Hours labelled under the peak chart; each label sits at the centre of its bar, so hour 6 lands
// at (6 + 0.5) / 24 ≈ 0.27 of the chart's width.
const QList<int> peakLabelHours{0, 6, 12, 18, 23};

// Built once on first call and shared by every habit row; the same lime is given for both of the
// DynamicColor's values, so the rank circle keeps one fill whichever value is used.
const DynamicColor &limeText()
{
    static const DynamicColor color{Theme::lime(), Theme::lime()};
    return color;
}

// Only secondary labels get a colour set here; the others keep the label's default text colour.
QLabel *styledLabel(const QString &text, TextStyle style, QFont::Weight weight, QWidget *parent, bool secondary = false)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Typography::font(style, weight));
    if (secondary)
        Typography::setTextColor(label, Typography::secondaryText());
    return label;
}

// Keeps the style's own font weight rather than taking one from the caller, and wraps long text
// onto more lines.
QLabel *wrappingLabel(const QString &text, TextStyle style, QWidget *parent, bool secondary)
{
    QLabel *label = styledLabel(text, style, Typography::font(style).weight(), parent, secondary);
    label->setWordWrap(true);
    return label;
}

/// Drops every row of a list, widgets and all.
void clearRows(QVBoxLayout *rows)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop; rows are deleted, not
    // hidden, so each apply pass starts from an empty list instead of adding to the last one.
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *layout = item->layout())
            delete layout;
        delete item;
    }
}

/// A text in a frame of fixed width, cut with an ellipsis when longer.
QLabel *fixedWidthText(const QString &text, int width, TextStyle style, Qt::Alignment alignment, QWidget *parent,
                       bool secondary = false)
{
    // Created empty because eliding needs the label's own font metrics, which exist only once the
    // style's font is set; the uncut text stays reachable through the tooltip and the accessible
    // name.
    QLabel *label = styledLabel(QString(), style, Typography::font(style).weight(), parent, secondary);
    label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
    label->setToolTip(text);
    label->setAccessibleName(text);
    return label;
}
} // namespace

Card *DashboardV2View::buildHeatmapCard()
{
    auto *card = new Card(QStringLiteral("Days you showed up"), this);
    card->setObjectName(QStringLiteral("heatmapCard"));
    card->setTrailingText(QStringLiteral("last 120 days"));
    auto *row = new QHBoxLayout;
    row->setSpacing(3);
    m_heatmap = new HeatmapView(card);
    row->addWidget(m_heatmap, 0, Qt::AlignTop);
    // The stretch pushes the active-days caption and legend to the card's right edge, whatever
    // width the heatmap takes.
    row->addStretch(1);
    auto *legend = new QVBoxLayout;
    legend->setSpacing(4);
    m_activeDays = styledLabel(QString(), TextStyle::caption, QFont::DemiBold, card);
    m_activeDays->setObjectName(QStringLiteral("activeDays"));
    legend->addWidget(m_activeDays, 0, Qt::AlignRight);
    legend->addWidget(new HeatmapLegend(card), 0, Qt::AlignRight);
    legend->addStretch(1);
    row->addLayout(legend);
    card->content()->addLayout(row);
    return card;
}

void DashboardV2View::applyHeatmap()
{
    // Today is taken anew on every load, so after midnight the window moves on by a day.
    const QDateTime now = m_calendar.local(context().now());
    // Entries are summed by local calendar date, so two entries that fall on the same local day
    // add into one cell.
    QMap<QDate, qint64> words;
    // Starts at 1, not 0, so the peak handed to heatOpacity is at least 1 even when every entry is
    // zero.
    qint64 peak = 1;
    int active = 0;
    for (auto it = m_data.heatmap.cbegin(); it != m_data.heatmap.cend(); ++it) {
        words[m_calendar.local(it.key()).date()] += it.value();
        peak = std::max(peak, it.value());
        // Counts entries of m_data.heatmap with any words.
        if (it.value() > 0)
            ++active;
    }
    // The grid ends on today's local date and starts its weeks on the user locale's first weekday.
    const HeatmapLayout::Grid grid =
        HeatmapLayout::grid(now.date(), InsightNumbers::userLocale().firstDayOfWeek(), heatmapDays);
    m_heatmap->setGrid(grid, [&words, peak](const QDate &day) {
        // Days with no entry in the summed map read as 0 words.
        const qint64 count = words.value(day, 0);
        HeatmapView::Cell cell;
        cell.opacity = DashboardFigures::heatOpacity(count, peak);
        cell.toolTip = DashboardFigures::heatTooltip(day, count);
        return cell;
    });
    m_activeDays->setText(QString::number(active) + QStringLiteral(" of 120 days"));
}

Card *DashboardV2View::buildWordsCard()
{
    // The title follows the period at build time, and the button shows the metric chosen when the
    // card is built.
    m_wordsCard = new Card(DashboardFigures::activityTitle(m_period), this);
    m_wordsCard->setObjectName(QStringLiteral("activityCard"));
    m_metricButton = new TextButton(DashboardFigures::rawValue(m_metric), Typography::primaryText(), m_wordsCard);
    m_metricButton->setObjectName(QStringLiteral("metricPicker"));
    m_metricButton->setPopupMode(QToolButton::InstantPopup);
    m_metricButton->setFont(Typography::font(TextStyle::caption, QFont::Medium));
    m_metricButton->setTrailingSymbol(QStringLiteral("chevron.down"));
    auto *menu = new QMenu(m_metricButton);
    // One menu action per metric; choosing one goes through setChartMetric, which redraws from the
    // data already held without a new load.
    for (const ChartMetric metric : DashboardFigures::allChartMetrics()) {
        QAction *action = menu->addAction(DashboardFigures::rawValue(metric));
        connect(action, &QAction::triggered, this, [this, metric] { setChartMetric(metric); });
    }
    m_metricButton->setMenu(menu);
    m_metricButton->setText(DashboardFigures::rawValue(m_metric));
    m_wordsCard->addTrailingWidget(m_metricButton);
    m_wordsChart = new BarChart(0.55, 4, Theme::chartLime(), m_wordsCard);
    m_wordsChart->setObjectName(QStringLiteral("activityChart"));
    m_wordsChart->setFixedHeight(170);
    m_wordsCard->content()->addWidget(m_wordsChart);
    return m_wordsCard;
}

void DashboardV2View::applyWordsChart()
{
    const DashboardFigures::TimeUnit unit = DashboardFigures::timeUnit(m_period);
    const QList<double> values = DashboardFigures::barValues(m_data.buckets, m_metric);
    // True when the first and last buckets lie in different calendar years; the tooltips and axis
    // labels are then built with manyYears set, so buckets from different years can be told apart.
    const bool manyYears = !m_data.buckets.isEmpty()
                           && m_data.buckets.first().date.date().year() != m_data.buckets.last().date.date().year();
    QStringList tooltips;
    // Relies on barValues giving one value per bucket, since values is indexed by the bucket
    // index; the value is cut to a whole number before it is grouped.
    for (qsizetype i = 0; i < m_data.buckets.size(); ++i) {
        tooltips.append(DashboardFigures::unitLabel(m_data.buckets[i].date, unit, manyYears) + QStringLiteral(", ")
                        + InsightNumbers::grouped(qint64(values[i])) + QLatin1Char(' ')
                        + DashboardFigures::rawValue(m_metric).toLower());
    }
    m_wordsChart->setBars(values, tooltips);
    m_wordsChart->setAccessibleName(DashboardFigures::rawValue(m_metric));
    QList<QPair<double, QString>> labels;
    const int count = int(m_data.buckets.size());
    // At most 6 buckets are labelled; each label is centred on its bar, so index 2 of 10 buckets
    // sits at (2 + 0.5) / 10 = 0.25 of the width.
    for (const int index : ChartGeometry::labelIndices(count, 6))
        labels.append(
            {(index + 0.5) / count, DashboardFigures::unitLabel(m_data.buckets[index].date, unit, manyYears)});
    m_wordsChart->setBottomLabels(labels);
}

Card *DashboardV2View::buildFillerCard()
{
    m_fillerCard = new Card(QStringLiteral("Filler / 100 words"), this);
    m_fillerCard->setObjectName(QStringLiteral("fillerCard"));
    m_fillerCard->setFillHeight(true);
    m_fillerCard->content()->setSpacing(6);
    m_fillerValue = styledLabel(QString(), TextStyle::title, QFont::Bold, m_fillerCard);
    m_fillerValue->setObjectName(QStringLiteral("fillerValue"));
    // Replaces the title style's font with a 24-point bold one, leaving the style only its colour
    // handling.
    m_fillerValue->setFont(Typography::font(24, QFont::Bold));
    m_fillerCard->content()->addWidget(m_fillerValue);
    // A point of symbol area 50 is about 7 across.
    m_fillerChart = new TimeSeriesChart({2, 7, 0, 4}, m_fillerCard);
    m_fillerChart->setObjectName(QStringLiteral("fillerChart"));
    m_fillerChart->setFixedHeight(95);
    m_fillerCard->content()->addWidget(m_fillerChart);
    return m_fillerCard;
}

void DashboardV2View::applyFiller()
{
    // There is only a previous rate when the data carries a previous period; with none, deltaText
    // gets nullopt.
    const std::optional<double> previous =
        m_data.previous ? std::optional<double>(m_data.previous->fillerPer100) : std::nullopt;
    m_fillerCard->setTrailingText(
        DashboardData::deltaText(m_data.current.fillerPer100, previous, true).value_or(QString()));
    m_fillerValue->setText(DashboardFigures::oneDecimalText(m_data.current.fillerPer100));
    TimeSeriesChart::Series rates{QStringLiteral("Filler"), Theme::chartPurple(), {}};
    for (const DashboardFigures::FillerPoint &point : DashboardFigures::fillerPoints(m_data.buckets))
        rates.points.append({point.date, point.rate, {}});
    // The calendar is set before the series so the chart reads the points' times in the same zone
    // as the rest of the page.
    m_fillerChart->setCalendar(m_calendar);
    m_fillerChart->setSeries({rates}, DashboardFigures::chartUnit(m_period));
}

Card *DashboardV2View::buildPeakCard()
{
    auto *card = new Card(QStringLiteral("When you speak"), this);
    card->setObjectName(QStringLiteral("peakCard"));
    card->setFillHeight(true);
    m_peakChart = new BarChart(0.6, 3, Theme::chartPurple(), card);
    m_peakChart->setObjectName(QStringLiteral("peakChart"));
    m_peakChart->setFixedHeight(128);
    // The axis labels are fixed at build time because the peak chart always has 24 hourly bars.
    QList<QPair<double, QString>> labels;
    for (const int hour : peakLabelHours)
        labels.append({(hour + 0.5) / 24.0, QString::number(hour) + QLatin1Char('h')});
    m_peakChart->setBottomLabels(labels);
    card->content()->addWidget(m_peakChart);
    return card;
}

void DashboardV2View::applyPeak()
{
    QList<double> values;
    QStringList tooltips;
    // Always 24 bars, one per hour from 0 to 23; hours missing from the histogram show as 0 words,
    // so each bar stays under its fixed label.
    for (int hour = 0; hour < 24; ++hour) {
        const qint64 words = m_data.hourHistogram.value(hour, 0);
        values.append(double(words));
        tooltips.append(QString::number(hour) + QStringLiteral("h, ") + InsightNumbers::grouped(words)
                        + QStringLiteral(" words"));
    }
    m_peakChart->setBars(values, tooltips);
}

Card *DashboardV2View::buildHabitsCard()
{
    auto *card = new Card(QStringLiteral("Habits Quillet is correcting"), this);
    card->setObjectName(QStringLiteral("habitsCard"));
    auto *viewAll = new TextButton(QStringLiteral("View all"), Theme::chartLime(), card);
    viewAll->setObjectName(QStringLiteral("viewAll"));
    viewAll->setAccessibleName(QStringLiteral("View all"));
    viewAll->setFont(Typography::font(TextStyle::caption, QFont::Medium));
    viewAll->setTrailingSymbol(QStringLiteral("arrow.right"));
    // The click is forwarded straight to the page's signal; the page does nothing else with it.
    connect(viewAll, &QToolButton::clicked, this, &DashboardV2View::viewAllRequested);
    card->addTrailingWidget(viewAll);

    m_habitsEmpty =
        wrappingLabel(QStringLiteral("Nothing measured in this period yet."), TextStyle::caption, card, true);
    m_habitsEmpty->setObjectName(QStringLiteral("habitsEmpty"));
    card->content()->addWidget(m_habitsEmpty);
    m_habitRows = new QVBoxLayout;
    m_habitRows->setSpacing(7);
    card->content()->addLayout(m_habitRows);
    return card;
}

void DashboardV2View::applyHabits()
{
    clearRows(m_habitRows);
    // The "nothing measured" text is shown only when there are no habits, and hidden again as soon
    // as one arrives.
    m_habitsEmpty->setVisible(m_data.habits.isEmpty());
    for (qsizetype i = 0; i < m_data.habits.size(); ++i) {
        const DashboardData::HabitCount &habit = m_data.habits[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("habitRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // A capsule as wide as it is high is the circle behind the rank.
        auto *rank = new CapsuleLabel(row);
        rank->setObjectName(QStringLiteral("habitRank"));
        // The rank follows the order of m_data.habits: the first habit shows 1.
        rank->setText(QString::number(i + 1));
        rank->setFont(Typography::font(TextStyle::caption, QFont::Bold));
        rank->setFixedSize(18, 18);
        rank->setAlignment(Qt::AlignCenter);
        rank->setFill(limeText());
        // Built once and shared by every rank, in ink on the lime fill.
        static const DynamicColor ink{Theme::ink(), Theme::ink()};
        Typography::setTextColor(rank, ink);
        layout->addWidget(rank);
        auto *label = styledLabel(habit.label, TextStyle::callout, QFont::Normal, row);
        label->setObjectName(QStringLiteral("habitLabel"));
        layout->addWidget(label, 1);
        auto *count = styledLabel(QString::number(habit.count), TextStyle::callout, QFont::DemiBold, row, true);
        count->setObjectName(QStringLiteral("habitCount"));
        layout->addWidget(count);
        m_habitRows->addWidget(row);
    }
}

Card *DashboardV2View::buildAppsCard()
{
    auto *card = new Card(QStringLiteral("Where you speak"), this);
    card->setObjectName(QStringLiteral("appsCard"));
    m_appRows = new QVBoxLayout;
    m_appRows->setSpacing(8);
    card->content()->addLayout(m_appRows);
    return card;
}

void DashboardV2View::applyApps()
{
    clearRows(m_appRows);
    qint64 top = 0;
    // The longest bar belongs to the application with the most words; with apps of 400 and 100
    // words the bars fill 1 and 0.25 of their track.
    for (const DashboardData::AppWords &app : m_data.topApps)
        top = std::max(top, app.words);
    for (const DashboardData::AppWords &app : m_data.topApps) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("appRow"));
        row->setAccessibleName(app.name);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // The icon is looked up by bundle id in the context's application catalog.
        layout->addWidget(new AppIconView(app.bundleId, context().appCatalog, row));
        // A fixed width of 84 keeps every row's bar starting at the same x, however long the name.
        layout->addWidget(fixedWidthText(app.name, 84, TextStyle::caption, Qt::AlignLeft, row));
        // Scaled to the busiest application; a top count of 0 leaves every bar at its minimum.
        auto *bar = new CapsuleBar(Theme::chartLime(), 6, 7, row);
        bar->setProportion(double(app.words), double(top));
        layout->addWidget(bar, 1);
        auto *words =
            fixedWidthText(InsightNumbers::grouped(app.words), 44, TextStyle::caption2, Qt::AlignRight, row, true);
        words->setObjectName(QStringLiteral("appWords"));
        layout->addWidget(words);
        m_appRows->addWidget(row);
    }
}

Card *DashboardV2View::buildTopicsCard()
{
    auto *card = new Card(QStringLiteral("Top topics"), this);
    card->setObjectName(QStringLiteral("topicsCard"));
    m_topicsEmpty =
        wrappingLabel(QStringLiteral("Quillet is reading your sessions and will name your topics here shortly."),
                      TextStyle::caption, card, true);
    m_topicsEmpty->setObjectName(QStringLiteral("topicsEmpty"));
    card->content()->addWidget(m_topicsEmpty);
    // Without a model that answers no topic is ever named: say what it needs instead.
    if (TopicTagger *tagger = context().topicTagger) {
        // The lambda keeps the label and the text it had at build time, so leaving the unavailable
        // state puts the original wording back.
        const auto explain = [label = m_topicsEmpty, shortly = m_topicsEmpty->text()](TopicTagger::ModelState state) {
            label->setText(state == TopicTagger::ModelState::unavailable ? TopicTagger::modelNeeded : shortly);
        };
        // Applied once now so the text matches the model's present state before any change is
        // signalled.
        explain(tagger->modelState());
        // Tied to m_topicsEmpty as context, so Qt drops the connection when that label is
        // destroyed.
        connect(tagger, &TopicTagger::modelStateChanged, m_topicsEmpty, explain);
    }
    m_topicRows = new QVBoxLayout;
    m_topicRows->setSpacing(7);
    card->content()->addLayout(m_topicRows);
    return card;
}

void DashboardV2View::applyTopics()
{
    clearRows(m_topicRows);
    m_topicsEmpty->setVisible(m_data.topics.isEmpty());
    qint64 total = 0;
    for (const DashboardData::TopicWords &topic : m_data.topics)
        total += topic.words;
    // Clamped to 1 so the bars and percentages get a non-zero whole when every topic has 0 words;
    // topics of 30 and 10 words give bars of 0.75 and 0.25.
    total = std::max<qint64>(total, 1);
    for (const DashboardData::TopicWords &topic : m_data.topics) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("topicRow"));
        row->setAccessibleName(topic.name);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(fixedWidthText(topic.name, 100, TextStyle::caption, Qt::AlignLeft, row));
        auto *bar = new CapsuleBar(Theme::chartPurple(), 5, 7, row);
        bar->setProportion(double(topic.words), double(total));
        layout->addWidget(bar, 1);
        auto *share =
            fixedWidthText(QString::number(DashboardFigures::sharePercent(topic.words, total)) + QLatin1Char('%'), 34,
                           TextStyle::caption2, Qt::AlignRight, row, true);
        share->setObjectName(QStringLiteral("topicShare"));
        layout->addWidget(share);
        m_topicRows->addWidget(row);
    }
}

Card *DashboardV2View::buildInsightCard()
{
    auto *card = new Card(QStringLiteral("This period's insight"), this);
    card->setObjectName(QStringLiteral("insightCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(9);
    row->addWidget(new SymbolLabel(QStringLiteral("leaf.fill"), 14, Theme::accentText(), card), 0, Qt::AlignTop);
    m_insight = wrappingLabel(QString(), TextStyle::callout, card, false);
    m_insight->setObjectName(QStringLiteral("insight"));
    row->addWidget(m_insight, 1);
    card->content()->addLayout(row);
    return card;
}

Card *DashboardV2View::lockedCard(const QString &symbol, const QString &title, const QString &copy)
{
    auto *card = new Card(title, this);
    // Every locked card gets the same object name, so it cannot single one of them out.
    card->setObjectName(QStringLiteral("lockedCard"));
    // Locked cards carry "Learning" as their trailing text in place of a figure, with their copy
    // in secondary text.
    card->setTrailingText(QStringLiteral("Learning"));
    auto *row = new QHBoxLayout;
    row->setSpacing(9);
    row->addWidget(new SymbolLabel(symbol, 14, Typography::secondaryText(), card), 0, Qt::AlignTop);
    row->addWidget(wrappingLabel(copy, TextStyle::caption, card, true), 1);
    card->content()->addLayout(row);
    return card;
}
