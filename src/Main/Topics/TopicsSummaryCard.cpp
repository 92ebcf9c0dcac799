/*
 * Builds the summary card: three statistics in a row, each a symbol tile with a caption and a
 * value label, and under them a column of bar rows, one per topic. The value labels are kept in a
 * hash keyed by their caption text, which is how setTopics and statValue find them, so the
 * captions double as keys. Each setTopics call rewrites the three values and rebuilds every bar
 * row from scratch.
 */
#include "Main/Topics/TopicsSummaryCard.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Topics/TopicShareBar.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// These captions are the keys of m_stats, so statValue has to be called with exactly these
// strings.
const QString totalTopicsLabel = QStringLiteral("Total topics");
const QString topTopicLabel = QStringLiteral("Top topic");
const QString mostDiscussedLabel = QStringLiteral("Most discussed");

/// The 30-pixel rounded square a statistic's symbol sits on.
QWidget *iconTile(const QString &symbol, QWidget *parent)
{
    auto *tile = new RoundedPanel(Theme::chipFill(), 8, parent);
    tile->setFixedSize(30, 30);
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    // Lime in dark; on the light tile the accent's darker shade, as lime would hardly show.
    layout->addWidget(new SymbolLabel(symbol, 15, Theme::accentText(), tile), 0, Qt::AlignCenter);
    return tile;
}

} // namespace

TopicsSummaryCard::TopicsSummaryCard(QWidget *parent)
    : Card(QStringLiteral("Your topics by words spoken"), parent)
{
    setObjectName(QStringLiteral("topicsSummary"));
    content()->setSpacing(14);
    auto *stats = new QHBoxLayout;
    stats->setSpacing(22);
    stats->addWidget(miniStat(QStringLiteral("square.stack.3d.up"), totalTopicsLabel));
    stats->addWidget(miniStat(QStringLiteral("trophy"), topTopicLabel));
    stats->addWidget(miniStat(QStringLiteral("chart.bar"), mostDiscussedLabel));
    // The stretch keeps the three statistics packed at the left instead of spread across the card.
    stats->addStretch(1);
    content()->addLayout(stats);

    m_rows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(9);
    content()->addWidget(m_rows);
}

QWidget *TopicsSummaryCard::miniStat(const QString &symbol, const QString &label)
{
    auto *stat = new QWidget(this);
    auto *row = new QHBoxLayout(stat);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(iconTile(symbol, stat));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *caption = new QLabel(label, stat);
    caption->setFont(Typography::font(TextStyle::caption2));
    Typography::setTextColor(caption, Typography::secondaryText());
    texts->addWidget(caption);
    auto *value = new QLabel(stat);
    value->setObjectName(QStringLiteral("statValue"));
    value->setFont(Typography::font(TextStyle::callout, QFont::Bold));
    value->setTextFormat(Qt::PlainText);
    value->setMaximumWidth(statWidth);
    value->setAccessibleName(label);
    texts->addWidget(value);
    row->addLayout(texts);
    // The label is the key. A second statistic with the same label would replace the first one in
    // the hash.
    m_stats.insert(label, value);
    return stat;
}

QLabel *TopicsSummaryCard::statValue(const QString &label) const
{
    // Any other label gives a null pointer.
    return m_stats.value(label);
}

void TopicsSummaryCard::setTopics(const QList<TopicFigures::Total> &totals, qint64 totalWords,
                                  const std::function<QColor(const QString &)> &colorOf)
{
    // These lookups are not checked for null. They rely on the constructor having created all
    // three statistics.
    m_stats.value(totalTopicsLabel)->setText(QString::number(totals.size()));
    QLabel *topTopic = m_stats.value(topTopicLabel);
    // With no topics the top topic shows a dash and the share shows 0%.
    const QString top = totals.isEmpty() ? QStringLiteral("–") : totals.first().name;
    topTopic->setText(topTopic->fontMetrics().elidedText(top, Qt::ElideRight, statWidth));
    topTopic->setToolTip(top);
    // For example, 29 of 50 words gives 58 and shows "58%".
    const int topShare = totals.isEmpty() ? 0 : TopicFigures::share(totals.first().words, totalWords);
    m_stats.value(mostDiscussedLabel)->setText(QString::number(topShare) + QLatin1Char('%'));

    auto *rows = static_cast<QVBoxLayout *>(m_rows->layout());
    // Taking items until none remain empties the layout. Deleting each item's widget also deletes
    // that old row's bar and labels, which are its children.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont nameFont = Typography::font(TextStyle::callout);
    // The metrics come from the font the name labels are given, and are computed once. The elision
    // therefore measures with that font even though each label's font is set only after its text.
    const QFontMetrics metrics(nameFont);
    for (const TopicFigures::Total &total : totals) {
        auto *row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("topicRow"));
        row->setAccessibleName(total.name);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *name = new QLabel(row);
        name->setObjectName(QStringLiteral("topicName"));
        name->setTextFormat(Qt::PlainText);
        name->setText(metrics.elidedText(total.name, Qt::ElideRight, nameWidth));
        // Every name starts at the left of its column, right-to-left ones too: aligned to the
        // right they would run up against their bar.
        name->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        name->setFont(nameFont);
        name->setFixedWidth(nameWidth);
        name->setToolTip(total.name);
        line->addWidget(name);
        // The fixed-width name and share columns leave the bar the same stretch in every row.
        // Tracks share one length, so the bar lengths can be compared from row to row.
        auto *bar = new TopicShareBar(total.words, totalWords, colorOf(total.name), row);
        bar->setObjectName(QStringLiteral("topicBar"));
        line->addWidget(bar, 1, Qt::AlignVCenter);
        auto *share = new QLabel(TopicFigures::shareText(total.words, totalWords), row);
        share->setObjectName(QStringLiteral("topicShare"));
        share->setFont(Typography::font(TextStyle::caption));
        share->setFixedWidth(shareWidth);
        share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Typography::setTextColor(share, Typography::secondaryText());
        line->addWidget(share);
        rows->addWidget(row);
    }
}
