/*
 * The dashboard page. The constructor builds a scrolling column holding the header with its period
 * picker, five tiles, the collapsible score detail, the heatmap and the time-saved line, then two
 * columns of cards, and draws once from an empty DashboardData. startReload reads the chosen
 * period's data away from the GUI thread and hands the result to apply. apply stores it in m_data
 * and pushes it into every widget. The apply helpers read only m_data and m_period, so m_data must
 * be set before any of them runs. A new period goes through setPeriod, which reloads, while a new
 * metric only redraws the activity chart. Whether the score detail is open is kept in Settings and
 * followed when that setting changes.
 */
#include "Main/Dashboard/DashboardV2View.h"

#include "App/Base/Settings.h"
#include "App/Style/Typography.h"
#include "Data/Insights/InsightNumbers.h"
#include "Data/Store/SessionStore.h"
#include "Data/Topics/TopicTagger.h"
#include "Main/Dashboard/ScoreDetail.h"
#include "Main/Dashboard/ScoreTile.h"
#include "Main/Dashboard/TextButton.h"
#include "Main/Page/PageContext.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/PageHeader.h"
#include "Main/Widgets/ScrollColumn.h"
#include "Main/Widgets/SegmentedControl.h"
#include "Main/Widgets/Tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int pickerWidth = 280;
constexpr int sideColumnWidth = 300;
constexpr int columnSpacing = 12;

// Turns a figures chip into the Tile's Trend; no chip stays none, which clears the tile's chip.
std::optional<Trend> asTrend(const std::optional<DashboardFigures::Change> &change)
{
    if (!change)
        return std::nullopt;
    return Trend{change->up, change->text};
}
} // namespace

DashboardV2View::DashboardV2View(PageContext &context, QWidget *parent)
    : Page(MainSection::dashboard, context, parent)
    , m_calendar(Calendar::current())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollColumn(contentMargins(), sectionSpacing, this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);

    QWidget *content = scroll->body();
    content->setObjectName(QStringLiteral("dashboardContent"));
    QVBoxLayout *column = scroll->column();
    column->addWidget(buildHeader());
    column->addWidget(buildTiles());
    column->addWidget(buildQuillDetailCard());
    column->addWidget(buildHeatmapCard());

    m_timeSaved = new QLabel(content);
    m_timeSaved->setObjectName(QStringLiteral("timeSaved"));
    m_timeSaved->setFont(Typography::font(TextStyle::caption));
    Typography::setTextColor(m_timeSaved, Typography::secondaryText());
    column->addWidget(m_timeSaved);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(columnSpacing);
    auto *left = new QVBoxLayout;
    left->setSpacing(columnSpacing);
    left->addWidget(buildWordsCard());
    auto *pair = new QHBoxLayout;
    pair->setSpacing(columnSpacing);
    pair->addWidget(buildFillerCard(), 1);
    pair->addWidget(buildPeakCard(), 1);
    left->addLayout(pair);
    left->addWidget(buildHabitsCard());
    left->addStretch(1);
    columns->addLayout(left, 1);

    auto *rightWidget = new QWidget(content);
    rightWidget->setFixedWidth(sideColumnWidth);
    auto *right = new QVBoxLayout(rightWidget);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(columnSpacing);
    right->addWidget(buildAppsCard());
    right->addWidget(buildTopicsCard());
    right->addWidget(buildInsightCard());
    right->addWidget(lockedCard(
        QStringLiteral("person.crop.circle"), QStringLiteral("Communication profile"),
        QStringLiteral("Your natural style, learned from your own sessions. Unlocks with the coaching engine.")));
    right->addStretch(1);
    columns->addWidget(rightWidget, 0, Qt::AlignTop);
    column->addLayout(columns);
    column->addStretch(1);

    // The score detail opens or stays closed as it was last left, read from the settings.
    setQuillOpen(context.settings.boolValue(Settings::quillDetailOpen));
    // Follows the setting however it changes; every other key is ignored.
    connect(&context.settings, &Settings::changed, this, [this](const QString &key) {
        if (key == QLatin1StringView(Settings::quillDetailOpen))
            setQuillOpen(this->context().settings.boolValue(Settings::quillDetailOpen));
    });
    // The card's view-all request becomes a request to switch to the coach section.
    connect(this, &DashboardV2View::viewAllRequested, this, [this] { Q_EMIT sectionRequested(MainSection::coach); });
    // The first drawing shows the empty page until the first load lands.
    apply(DashboardData());
}

void DashboardV2View::setCalendar(const Calendar &calendar)
{
    // Only stored, and nothing redraws here: startReload copies it, so it takes effect at the next
    // load.
    m_calendar = calendar;
}

void DashboardV2View::startReload()
{
    // Every input is copied into locals so the worker closure reads nothing of the view from
    // another thread.
    const DashboardPeriod period = m_period;
    // No store accessor, or one that returns null, makes the worker return an empty DashboardData.
    SessionStore *store = context().store ? context().store() : nullptr;
    const QDateTime now = context().now();
    const Calendar calendar = m_calendar;
    // The whole period is read and measured off the GUI thread; only the finished value comes back,
    // and only if no newer load was asked for meanwhile (a slow load of an earlier period must not
    // land over the chosen one).
    load(
        m_latest,
        [store, period, calendar, now] {
            return store ? store->dashboardData(period, calendar, now) : DashboardData();
        },
        [this](const DashboardData &data) { apply(data); });
    // Names the topics of new dictations; nothing waits for it and its end reloads nothing.
    if (TopicTagger *tagger = context().topicTagger)
        tagger->tagPending();
}

void DashboardV2View::setPeriod(DashboardPeriod period)
{
    // The picker is moved first, even for the current period, so a call from code also updates the
    // picker. If that move signals back into setPeriod, the equal-period check below ends it.
    m_picker->setCurrentIndex(int(DashboardPeriods::allCases().indexOf(period)));
    if (period == m_period)
        return;
    m_period = period;
    // The title changes at once, before the new data has arrived.
    m_wordsCard->titleLabel()->setText(DashboardFigures::activityTitle(m_period));
    reload();
}

void DashboardV2View::setChartMetric(ChartMetric metric)
{
    m_metric = metric;
    m_metricButton->setText(DashboardFigures::rawValue(metric));
    // Only a redraw from the stored data; the data is not reloaded.
    applyWordsChart();
}

QWidget *DashboardV2View::buildHeader()
{
    auto *header =
        new PageHeader(QStringLiteral("Dashboard"), QStringLiteral("Your communication, measured and improved."), this);
    QStringList labels;
    // Labels follow allCases, so a picker index is a position in allCases; the reverse lookup
    // falls back to week for an index out of range.
    for (const DashboardPeriod period : DashboardPeriods::allCases())
        labels.append(DashboardFigures::periodLabel(period));
    m_picker = new SegmentedControl(labels, header);
    m_picker->setObjectName(QStringLiteral("periodPicker"));
    m_picker->setAccessibleName(QStringLiteral("Period"));
    m_picker->setFixedWidth(pickerWidth);
    m_picker->setCurrentIndex(int(DashboardPeriods::allCases().indexOf(m_period)));
    connect(m_picker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setPeriod(DashboardPeriods::allCases().value(index, DashboardPeriod::week)); });
    header->addTrailing(m_picker);
    return header;
}

QWidget *DashboardV2View::buildTiles()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_scoreTile = new ScoreTile(row);
    connect(m_scoreTile, &ScoreTile::clicked, this, [this] {
        // A hidden card means the click opens it; the new state is saved before it is shown, so it
        // lasts across sessions.
        const bool open = m_quillCard->isHidden();
        context().settings.setBool(Settings::quillDetailOpen, open);
        setQuillOpen(open);
    });
    m_wordsTile = new Tile(QStringLiteral("text.word.spacing"), QStringLiteral("Words dictated"), row);
    m_sessionsTile = new Tile(QStringLiteral("mic.fill"), QStringLiteral("Dictations"), row);
    m_durationTile = new Tile(QStringLiteral("clock.fill"), QStringLiteral("Speaking time"), row);
    m_wpmTile = new Tile(QStringLiteral("speedometer"), QStringLiteral("Avg WPM"), row);
    // Stretch 1 on each of the five tiles shares the row's width evenly.
    for (QWidget *tile :
         std::initializer_list<QWidget *>{m_scoreTile, m_wordsTile, m_sessionsTile, m_durationTile, m_wpmTile})
        layout->addWidget(tile, 1);
    return row;
}

Card *DashboardV2View::buildQuillDetailCard()
{
    m_quillCard = new Card(QStringLiteral("Your Quill Score, opened up"), this);
    m_quillCard->setObjectName(QStringLiteral("quillDetailCard"));
    m_scoreDetail = new ScoreDetail(m_quillCard);
    m_quillCard->content()->addWidget(m_scoreDetail);
    return m_quillCard;
}

void DashboardV2View::setQuillOpen(bool open)
{
    m_quillCard->setVisible(open);
    m_scoreTile->setOpen(open);
}

void DashboardV2View::apply(const DashboardData &data)
{
    // The old data is kept only to compare the lists below; m_data already holds the new value
    // before any helper reads it.
    const DashboardData before = std::exchange(m_data, data);
    m_scoreTile->setData(m_data);
    // The unit comes from the current period at the time of apply.
    m_scoreDetail->setData(m_data, DashboardFigures::chartUnit(m_period));
    applyTiles();
    applyHeatmap();
    m_timeSaved->setText(QStringLiteral("About ") + m_data.timeSavedText()
                         + QStringLiteral(" saved against typing this period."));
    m_wordsCard->titleLabel()->setText(DashboardFigures::activityTitle(m_period));
    applyWordsChart();
    applyFiller();
    applyPeak();
    // The lists are rows of widgets: built again only when they change, which keeps the GUI
    // thread's share of a reload small.
    if (before.habits != m_data.habits)
        applyHabits();
    if (before.topApps != m_data.topApps)
        applyApps();
    if (before.topics != m_data.topics)
        applyTopics();
    m_insight->setText(m_data.insight());
    // Emitted last, once every widget shows the new data.
    Q_EMIT dataApplied();
}

void DashboardV2View::applyTiles()
{
    using namespace DashboardFigures;
    const PeriodStats &current = m_data.current;
    const std::optional<PeriodStats> &previous = m_data.previous;
    // Reads one field of the previous stats through a member pointer. With no previous period it
    // gives nullopt, so tileTrend shows no chip. Example: 1200 words against 1000 gives "↑ 20%".
    const auto before = [&previous](auto field) -> std::optional<double> {
        if (!previous)
            return std::nullopt;
        return double((*previous).*field);
    };
    m_wordsTile->setValue(InsightNumbers::grouped(current.words));
    m_wordsTile->setTrend(asTrend(tileTrend(double(current.words), before(&PeriodStats::words))));
    m_wordsTile->setSpark(wordsSpark(m_data.buckets));
    m_sessionsTile->setValue(InsightNumbers::grouped(current.sessions));
    m_sessionsTile->setTrend(asTrend(tileTrend(double(current.sessions), before(&PeriodStats::sessions))));
    m_sessionsTile->setSpark(sessionsSpark(m_data.buckets));
    m_durationTile->setValue(m_data.totalDurationText());
    m_durationTile->setTrend(asTrend(tileTrend(double(current.durationMs), before(&PeriodStats::durationMs))));
    m_durationTile->setSpark(minutesSpark(m_data.buckets));
    // Shown as a whole number cut toward zero; a rate that is not a number reads "0".
    m_wpmTile->setValue(wholeText(current.averageWPM));
    m_wpmTile->setTrend(asTrend(tileTrend(current.averageWPM, before(&PeriodStats::averageWPM))));
    m_wpmTile->setSpark(wpmSpark(m_data.buckets));
}
