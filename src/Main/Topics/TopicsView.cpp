/*
 * Runs the topics page. A period picker chooses the range. startReload hands the static read,
 * which works only on copies of the inputs, to a load, and apply passes the result to the summary,
 * trends and related-words cards. Until a load finds at least one topic, a card explaining the
 * page shows in their place. Picking a topic in the related-words card starts a smaller load for
 * that topic's words only, using the row ids kept from the last full load. Colours follow the
 * colour slots of the last load, with a purple fallback for any topic without a slot.
 */
#include "Main/Topics/TopicsView.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Data/Insights/Calendar.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/TopicRows.h"
#include "Data/Topics/TopicTagger.h"
#include "Main/Page/PageContext.h"
#include "Main/Topics/RelatedWordsCard.h"
#include "Main/Topics/TopicTrendsCard.h"
#include "Main/Topics/TopicsBanner.h"
#include "Main/Topics/TopicsSummaryCard.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/PageHeader.h"
#include "Main/Widgets/ScrollColumn.h"
#include "Main/Widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The picker's index is used as an index into DashboardPeriods::allCases(), so these titles have
// to follow that list in order and count.
const QStringList periodTitles{QStringLiteral("Today"), QStringLiteral("7D"), QStringLiteral("30D"),
                               QStringLiteral("Year"), QStringLiteral("All")};
constexpr int pickerWidth = 280;

} // namespace

TopicsView::TopicsView(PageContext &context, QWidget *parent)
    : Page(MainSection::topics, context, parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollColumn(contentMargins(), sectionSpacing, this);
    outer->addWidget(scroll);

    QWidget *body = scroll->body();
    body->setObjectName(QStringLiteral("topicsBody"));
    QVBoxLayout *column = scroll->column();

    auto *header = new PageHeader(QStringLiteral("Topics"),
                                  QStringLiteral("What you speak about most, organised over time."), body);
    m_picker = new SegmentedControl(periodTitles, body);
    m_picker->setObjectName(QStringLiteral("periodPicker"));
    m_picker->setAccessibleName(QStringLiteral("Period"));
    m_picker->setFixedWidth(pickerWidth);
    m_picker->setCurrentIndex(int(DashboardPeriods::allCases().indexOf(m_period)));
    connect(m_picker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setPeriod(DashboardPeriods::allCases().value(index, DashboardPeriod::all)); });
    header->addTrailing(m_picker);
    column->addWidget(header);

    m_empty = new Card(QStringLiteral("Reading your sessions"), body);
    m_empty->setObjectName(QStringLiteral("topicsEmpty"));
    auto *explanation =
        new QLabel(QStringLiteral("Quillet tags each dictation with a topic in the background. Dictate, come back, and "
                                  "this page fills itself. Nothing leaves your computer."),
                   m_empty);
    explanation->setObjectName(QStringLiteral("topicsExplanation"));
    explanation->setFont(Typography::font(TextStyle::callout));
    explanation->setWordWrap(true);
    Typography::setTextColor(explanation, Typography::secondaryText());
    m_empty->content()->addWidget(explanation);
    // Without a model that answers the page never fills itself: say what it needs instead.
    if (TopicTagger *tagger = context.topicTagger) {
        // The lambda captures a copy of the label's original text, so it can restore that text
        // once the model is no longer unavailable.
        const auto explain = [explanation, fills = explanation->text()](TopicTagger::ModelState state) {
            explanation->setText(state == TopicTagger::ModelState::unavailable ? TopicTagger::modelNeeded : fills);
        };
        explain(tagger->modelState());
        // The label is the context, so the connection ends when the label is destroyed.
        connect(tagger, &TopicTagger::modelStateChanged, explanation, explain);
    }
    column->addWidget(m_empty);

    m_cards = new QWidget(body);
    m_cards->setObjectName(QStringLiteral("topicsCards"));
    auto *cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(sectionSpacing);
    m_summary = new TopicsSummaryCard(m_cards);
    cards->addWidget(m_summary);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    m_trends = new TopicTrendsCard(m_cards);
    pair->addWidget(m_trends, 1);
    m_related = new RelatedWordsCard(m_cards);
    pair->addWidget(m_related);
    cards->addLayout(pair);
    m_banner = new TopicsBanner(m_cards);
    cards->addWidget(m_banner);
    // The cards stay hidden until apply finds at least one topic.
    m_cards->hide();
    column->addWidget(m_cards);
    column->addStretch(1);

    connect(m_related, &RelatedWordsCard::topicPicked, this, &TopicsView::selectTopic);
}

void TopicsView::setPeriod(DashboardPeriod period)
{
    // A call that arrives when the period is already set does nothing, so the period is not
    // reloaded twice, and a call coming back from the picker stops here.
    if (period == m_period)
        return;
    m_period = period;
    m_picker->setCurrentIndex(int(DashboardPeriods::allCases().indexOf(period)));
    reload();
}

QColor TopicsView::colorOf(const QString &topic) const
{
    const QList<QColor> &palette = Theme::topicPalette();
    const auto found = m_colorSlots.constFind(topic);
    // A topic without a slot, or with a slot outside the current palette, falls back to the chart
    // purple of the widget's palette. That fallback is why the trends card rebuilds itself on a
    // palette change.
    if (found != m_colorSlots.constEnd() && *found >= 0 && *found < palette.size())
        return palette[*found];
    return Theme::chartPurple().resolve(this->palette());
}

TopicsView::Load TopicsView::read(SessionStore &store, DashboardPeriod period, const QDateTime &now,
                                  const QString &selected)
{
    const Calendar calendar = Calendar::current();
    Load load;
    load.period = period;
    const QDateTime start = DashboardPeriods::start(period, calendar, now);
    // An invalid start stands for a period with no lower bound, and std::nullopt tells tagged not
    // to limit the dates.
    const std::optional<QDateTime> from = start.isValid() ? std::optional(start) : std::nullopt;
    const QList<TopicRows::Row> rows = TopicRows::tagged(store, from);
    load.totals = TopicFigures::totals(rows);
    load.totalWords = TopicFigures::totalWords(load.totals);
    QStringList everyTopic;
    // With a bound, the slots come from every stored topic and not just this period's, so a topic
    // keeps its colour from period to period. Without a bound, the names in the period's totals
    // are used.
    if (from) {
        everyTopic = TopicRows::allTopics(store);
    } else {
        for (const TopicFigures::Total &t : load.totals)
            everyTopic.append(t.name);
    }
    load.colorSlots = TopicFigures::colorSlots(everyTopic, int(Theme::topicPalette().size()));
    load.topTopics = TopicFigures::topTopics(load.totals);
    load.trendPoints = TopicFigures::trendPoints(rows, load.topTopics, TopicFigures::bucketUnit(period), calendar);
    load.rowIds = TopicFigures::rowIdsByTopic(rows);
    // If the previous selection is gone, the top topic is chosen, or none when there are no
    // totals. Related words are read only when a topic is chosen.
    load.selectedTopic = TopicFigures::selectTopic(selected, load.totals);
    if (!load.selectedTopic.isEmpty()) {
        load.relatedWords = TopicFigures::relatedWords(
            load.selectedTopic, TopicRows::cleanedTexts(store, load.rowIds.value(load.selectedTopic)));
    }
    return load;
}

void TopicsView::startReload()
{
    SessionStore *store = context().store();
    if (!store)
        return;
    m_relatedLoads.invalidate(); // the load brings the chosen topic's words too
    // The work reads these copies and not the members, so a period or selection change after this
    // point does not alter a read already under way.
    const DashboardPeriod period = m_period;
    const QDateTime now = context().now();
    const QString selected = m_selected;
    load(
        m_loads, [store, period, now, selected] { return read(*store, period, now, selected); },
        [this](const Load &result) { apply(result); });
    // Topics the pass stores show at the next reload; nothing waits for it.
    if (TopicTagger *tagger = context().topicTagger)
        tagger->tagPending();
}

void TopicsView::apply(const Load &load)
{
    // The slots are stored before any card is filled, because each card calls colorOf and has to
    // see this load's slots.
    m_colorSlots = load.colorSlots;
    m_selected = load.selectedTopic;
    m_rowIds = load.rowIds;
    const bool any = !load.totals.isEmpty();
    m_empty->setVisible(!any);
    m_cards->setVisible(any);
    const auto colour = [this](const QString &topic) { return colorOf(topic); };
    m_summary->setTopics(load.totals, load.totalWords, colour);
    m_trends->setTrends(load.period, load.topTopics, load.trendPoints, colour);
    QStringList names;
    for (const TopicFigures::Total &t : load.totals)
        names.append(t.name);
    // The topic list is set before the words, so the chosen topic is present when its words
    // arrive.
    m_related->setTopics(names, m_selected);
    m_related->setWords(m_selected, load.relatedWords, colorOf(m_selected));
    Q_EMIT shown();
}

void TopicsView::selectTopic(const QString &topic)
{
    SessionStore *store = context().store();
    // The selection is kept even without a store, so the next reload passes it to selectTopic.
    m_selected = topic;
    if (!store)
        return;
    // These row ids come from the last full load. A topic that is not in it gives an empty list,
    // and so reads no texts.
    const QList<qint64> rowIds = m_rowIds.value(topic);
    load(
        m_relatedLoads,
        [store, topic, rowIds] { return TopicFigures::relatedWords(topic, TopicRows::cleanedTexts(*store, rowIds)); },
        [this, topic](const QStringList &words) {
            m_related->setWords(topic, words, colorOf(topic));
            Q_EMIT relatedShown();
        });
}
