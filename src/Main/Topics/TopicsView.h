#pragma once

#include "App/Async/LatestRequest.h"
#include "Data/Insights/DashboardPeriod.h"
#include "Main/Page/Page.h"
#include "Main/Topics/TopicFigures.h"

#include <optional>

class Card;
class RelatedWordsCard;
class SegmentedControl;
class TopicTrendsCard;
class TopicsBanner;
class TopicsSummaryCard;

/// What the user talks about: the topics stored on the dictations of a period, ranked by words
/// spoken, with their trends and the words that come with a chosen topic. Every reload reads in
/// the background, shows only the newest result, and starts a tagging pass whose topics show at
/// the next reload.
class TopicsView : public Page
{
    Q_OBJECT
public:
    explicit TopicsView(PageContext &context, QWidget *parent = nullptr);

    /// What one load found; everything the cards show.
    struct Load
    {
        DashboardPeriod period = DashboardPeriod::all;
        /// Where each of the period's topics is stored.
        QHash<QString, QList<qint64>> rowIds;
        QList<TopicFigures::Total> totals;
        qint64 totalWords = 1;
        QHash<QString, int> colorSlots;
        QStringList topTopics;
        QList<TopicFigures::TrendPoint> trendPoints;
        QString selectedTopic;
        QStringList relatedWords;
    };

    DashboardPeriod period() const { return m_period; }
    void setPeriod(DashboardPeriod period);
    QString selectedTopic() const { return m_selected; }
    /// Shows the words of another of the period's topics.
    void selectTopic(const QString &topic);
    /// The colour of a topic on this page.
    QColor colorOf(const QString &topic) const;

    SegmentedControl *periodPicker() const { return m_picker; }
    Card *emptyCard() const { return m_empty; }
    TopicsSummaryCard *summaryCard() const { return m_summary; }
    TopicTrendsCard *trendsCard() const { return m_trends; }
    RelatedWordsCard *relatedCard() const { return m_related; }

    /// Reads everything one load shows, on the calling thread.
    static Load read(SessionStore &store, DashboardPeriod period, const QDateTime &now, const QString &selected);

Q_SIGNALS:
    /// A load's result is on the screen.
    void shown();
    /// A chosen topic's words are on the screen.
    void relatedShown();

protected:
    void startReload() override;

private:
    void apply(const Load &load);

    DashboardPeriod m_period = DashboardPeriod::all;
    QHash<QString, int> m_colorSlots;
    QString m_selected;
    QHash<QString, QList<qint64>> m_rowIds;
    LatestRequest m_loads;
    LatestRequest m_relatedLoads;

    SegmentedControl *m_picker = nullptr;
    Card *m_empty = nullptr;
    QWidget *m_cards = nullptr;
    TopicsSummaryCard *m_summary = nullptr;
    TopicTrendsCard *m_trends = nullptr;
    RelatedWordsCard *m_related = nullptr;
    TopicsBanner *m_banner = nullptr;
};
