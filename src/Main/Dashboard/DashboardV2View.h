#pragma once

#include "App/Async/LatestRequest.h"
#include "Data/Insights/Calendar.h"
#include "Data/Insights/DashboardData.h"
#include "Data/Insights/DashboardPeriod.h"
#include "Main/Dashboard/DashboardFigures.h"
#include "Main/Page/Page.h"

class BarChart;
class Card;
class HeatmapView;
class QLabel;
class QVBoxLayout;
class ScoreDetail;
class ScoreTile;
class SegmentedControl;
class TextButton;
class Tile;
class TimeSeriesChart;

/// The dashboard: for the period chosen in its header, the stat tiles, the Quill Score (opened up
/// on request), the last 120 days, the activity, filler and peak-hour charts, the habits, the
/// applications and topics, the period's insight and the coming profile.
///
/// Every figure comes from one `DashboardData` computed off the GUI thread; each load carries a
/// ticket and only the newest result is shown, so quick period changes end on the chosen period.
///
/// "V2" belongs to the page's fixed name: there is no V1, here or anywhere else.
class DashboardV2View : public Page
{
    Q_OBJECT
public:
    explicit DashboardV2View(PageContext &context, QWidget *parent = nullptr);

    DashboardPeriod period() const { return m_period; }
    /// Chooses a period as the picker does: the page shows it and loads it.
    void setPeriod(DashboardPeriod period);
    ChartMetric chartMetric() const { return m_metric; }
    /// Chooses what the activity chart counts; redraws from the data held.
    void setChartMetric(ChartMetric metric);
    /// The data shown now.
    const DashboardData &data() const { return m_data; }
    /// The zone the page's days are read in; the system's unless a test sets another.
    void setCalendar(const Calendar &calendar);

Q_SIGNALS:
    /// The habits card's "View all", which leads on to the coach page.
    void viewAllRequested();
    /// A load's result was put on the page.
    void dataApplied();

protected:
    /// Loads the chosen period again, and starts a topic tagging pass when a tagger is at hand.
    void startReload() override;

private:
    QWidget *buildHeader();
    QWidget *buildTiles();
    Card *buildQuillDetailCard();
    Card *buildHeatmapCard();
    Card *buildWordsCard();
    Card *buildFillerCard();
    Card *buildPeakCard();
    Card *buildHabitsCard();
    Card *buildAppsCard();
    Card *buildTopicsCard();
    Card *buildInsightCard();
    Card *lockedCard(const QString &symbol, const QString &title, const QString &copy);

    void apply(const DashboardData &data);
    void applyTiles();
    void applyHeatmap();
    void applyWordsChart();
    void applyFiller();
    void applyPeak();
    void applyHabits();
    void applyApps();
    void applyTopics();
    void setQuillOpen(bool open);

    DashboardPeriod m_period = DashboardPeriod::week;
    ChartMetric m_metric = ChartMetric::words;
    DashboardData m_data;
    Calendar m_calendar;
    LatestRequest m_latest;

    SegmentedControl *m_picker = nullptr;
    ScoreTile *m_scoreTile = nullptr;
    Tile *m_wordsTile = nullptr;
    Tile *m_sessionsTile = nullptr;
    Tile *m_durationTile = nullptr;
    Tile *m_wpmTile = nullptr;
    Card *m_quillCard = nullptr;
    ScoreDetail *m_scoreDetail = nullptr;
    HeatmapView *m_heatmap = nullptr;
    QLabel *m_activeDays = nullptr;
    QLabel *m_timeSaved = nullptr;
    Card *m_wordsCard = nullptr;
    TextButton *m_metricButton = nullptr;
    BarChart *m_wordsChart = nullptr;
    Card *m_fillerCard = nullptr;
    QLabel *m_fillerValue = nullptr;
    TimeSeriesChart *m_fillerChart = nullptr;
    BarChart *m_peakChart = nullptr;
    QVBoxLayout *m_habitRows = nullptr;
    QLabel *m_habitsEmpty = nullptr;
    QVBoxLayout *m_appRows = nullptr;
    QVBoxLayout *m_topicRows = nullptr;
    QLabel *m_topicsEmpty = nullptr;
    QLabel *m_insight = nullptr;
};
