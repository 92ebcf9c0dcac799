/*
 * Builds the fixed-width history detail column: a placeholder card, then cards for the texts with
 * their action buttons, the recording player, the session metrics and the filler trend. setRow
 * fills these cards from one row, or shows only the placeholder when given null. updateButtons
 * picks the header icons from the playing id, the copied id and the row's starred flag. The
 * heading, chip and metric values are fitted to the pane's inner width with an ellipsis and a
 * tooltip, so long text never widens the pane. The buttons only emit signals with the shown
 * dictation's id.
 */
#include "Main/History/HistoryDetailPane.h"

#include "App/Style/Typography.h"
#include "Main/Charts/TimeSeriesChart.h"
#include "Main/History/FillerCache.h"
#include "Main/History/HistoryIconButton.h"
#include "Main/History/HistoryRowGeometry.h"
#include "Main/History/HistoryTextBox.h"
#include "Main/History/HistoryTexts.h"
#include "Main/History/PlayerBar.h"
#include "Main/Widgets/Card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Lime as text and marks: readable on the light card too.
const DynamicColor &lime()
{
    return Theme::accentText();
}

QLabel *captionLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Typography::font(TextStyle::caption));
    label->setWordWrap(true);
    Typography::setTextColor(label, Typography::secondaryText());
    return label;
}

// What the cards of the pane have for their contents: the pane keeps one width.
constexpr int innerWidth = HistoryDetailPane::paneWidth - 2 * Card::inset;
// This is the gap between a metric's caption and its value; showMetric subtracts the same number.
constexpr int metricSpacing = 8;

// Shows `text` in `label` shortened to `width` with an ellipsis, the whole text in its tooltip
// while it is shortened.
void setFitted(QLabel *label, const QString &text, int width)
{
    const QMargins margins = label->contentsMargins();
    // The limit is in sizeHint terms, which include the label's margins, while width and room are
    // text widths without them.
    const int limit = std::max(0, width) + margins.left() + margins.right();
    QString shown = text;
    label->setText(shown);
    // The label's own measure decides, as it lays the text out: it can ask a pixel or two more
    // than the font's advance, and more for some joined scripts. Shorten until it asks no more
    // than the room.
    for (int room = std::max(0, width); label->sizeHint().width() > limit && room >= 0;) {
        shown = label->fontMetrics().elidedText(text, Qt::ElideRight, room);
        label->setText(shown);
        room -= std::max(1, label->sizeHint().width() - limit);
    }
    // The tooltip is set only while the text is shortened and cleared otherwise, so an earlier
    // row's tooltip does not linger.
    label->setToolTip(shown == text ? QString() : text);
}

// The width `label` asks for to show `text` whole, its margins left out.
int wholeWidth(QLabel *label, const QString &text)
{
    // This sets the label's text as a side effect; callers then run setFitted, which sets it
    // again.
    label->setText(text);
    const QMargins margins = label->contentsMargins();
    return label->sizeHint().width() - margins.left() - margins.right();
}

const QStringList &metricLabels()
{
    static const QStringList labels{QStringLiteral("Words"),        QStringLiteral("Duration"),
                                    QStringLiteral("Pace"),         QStringLiteral("Fillers removed"),
                                    QStringLiteral("Text changed"), QStringLiteral("Language"),
                                    QStringLiteral("Topic")};
    return labels;
}

} // namespace

HistoryDetailPane::HistoryDetailPane(RecordingPlayer *player, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("historyDetail"));
    setFixedWidth(paneWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Each build method creates its card with this pane as parent and stores its inner widgets in
    // members.
    column->addWidget(m_placeholder = buildPlaceholder());
    column->addWidget(m_textCard = buildTextCard());
    column->addWidget(m_recordingCard = buildRecordingCard(player));
    column->addWidget(m_metricsCard = buildMetricsCard());
    column->addWidget(m_trendCard = buildTrendCard());
    column->addStretch(1);
    // The pane starts with no row: only the placeholder shows, and the session id is empty.
    setRow(nullptr);
}

Card *HistoryDetailPane::buildPlaceholder()
{
    auto *card = new Card(QStringLiteral("No dictation selected"), this);
    card->content()->addWidget(captionLine(QStringLiteral("Choose a dictation on the left to see it in full."), card));
    return card;
}

Card *HistoryDetailPane::buildTextCard()
{
    auto *card = new Card(QString(), this);
    card->setObjectName(QStringLiteral("textCard"));
    auto *header = new QHBoxLayout;
    header->setSpacing(7);
    m_date = captionLine(QString(), card);
    m_date->setObjectName(QStringLiteral("detailDate"));
    m_date->setWordWrap(false);
    header->addWidget(m_date, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_play = new HistoryIconButton(QStringLiteral("play.circle"), 12, Typography::secondaryText(), card);
    m_star = new HistoryIconButton(QStringLiteral("star"), 11, Typography::secondaryText(), card);
    m_copy = new HistoryIconButton(QStringLiteral("doc.on.doc"), 11, Typography::secondaryText(), card);
    m_delete = new HistoryIconButton(QStringLiteral("trash"), 11, Typography::secondaryText(), card);
    for (HistoryIconButton *button : {m_play, m_star, m_copy, m_delete})
        header->addWidget(button, 0, Qt::AlignVCenter);
    card->content()->addLayout(header);

    auto *original = captionLine(QStringLiteral("Original"), card);
    original->setFont(Typography::font(TextStyle::caption, QFont::DemiBold));
    card->content()->addWidget(original);
    m_raw = new HistoryTextBox(false, card);
    m_raw->setObjectName(QStringLiteral("rawText"));
    card->content()->addWidget(m_raw);

    auto *refinedLine = new QHBoxLayout;
    auto *refined = new QLabel(QStringLiteral("Refined"), card);
    refined->setFont(Typography::font(TextStyle::caption, QFont::DemiBold));
    Typography::setTextColor(refined, lime());
    refinedLine->addWidget(refined);
    refinedLine->addStretch(1);
    m_change = new QLabel(card);
    m_change->setObjectName(QStringLiteral("changeText"));
    m_change->setFont(Typography::font(TextStyle::caption2));
    Typography::setTextColor(m_change, Typography::secondaryText());
    refinedLine->addWidget(m_change);
    card->content()->addLayout(refinedLine);
    m_cleaned = new HistoryTextBox(true, card);
    m_cleaned->setObjectName(QStringLiteral("cleanedText"));
    card->content()->addWidget(m_cleaned);

    connect(m_play, &QAbstractButton::clicked, this, [this] { Q_EMIT playClicked(m_sessionId); });
    connect(m_star, &QAbstractButton::clicked, this, [this] { Q_EMIT starClicked(m_sessionId); });
    connect(m_copy, &QAbstractButton::clicked, this, [this] { Q_EMIT copyClicked(m_sessionId); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { Q_EMIT deleteClicked(m_sessionId); });
    return card;
}

Card *HistoryDetailPane::buildRecordingCard(RecordingPlayer *player)
{
    auto *card = new Card(QStringLiteral("Recording"), this);
    m_playerBar = new PlayerBar(player, card);
    card->content()->addWidget(m_playerBar);
    return card;
}

Card *HistoryDetailPane::buildMetricsCard()
{
    auto *card = new Card(QStringLiteral("Session metrics"), this);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(6);
    // Each label string is the key in all three maps and the value's accessible name, so
    // showMetric and metricValue must use these exact strings.
    for (const QString &label : metricLabels()) {
        auto *row = new QWidget(card);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(metricSpacing);
        QLabel *caption = captionLine(label, row);
        caption->setWordWrap(false);
        line->addWidget(caption);
        line->addStretch(1);
        auto *value = new QLabel(row);
        value->setObjectName(QStringLiteral("metricValue"));
        value->setAccessibleName(label);
        value->setFont(Typography::font(TextStyle::caption, QFont::Medium));
        Typography::setTextColor(value, Typography::primaryText());
        line->addWidget(value);
        rows->addWidget(row);
        m_metricRows.insert(label, row);
        m_metricValues.insert(label, value);
        m_metricCaptions.insert(label, caption);
    }
    card->content()->addLayout(rows);
    return card;
}

Card *HistoryDetailPane::buildTrendCard()
{
    auto *card = new Card(QStringLiteral("Your filler trend, last 14 days"), this);
    // A dot of about 45 square points.
    m_trendChart = new TimeSeriesChart({2, 6.7, 0, 3}, card);
    m_trendChart->setObjectName(QStringLiteral("fillerTrend"));
    m_trendChart->setFixedHeight(90);
    card->content()->addWidget(m_trendChart);
    return card;
}

QLabel *HistoryDetailPane::metricValue(const QString &label) const
{
    QWidget *row = m_metricRows.value(label);
    // Returns null for an unknown label and for a hidden row, as with Topic when the dictation has
    // none.
    return row && !row->isHidden() ? m_metricValues.value(label) : nullptr;
}

void HistoryDetailPane::setRow(const HistoryRow *row)
{
    const bool shown = row != nullptr;
    m_placeholder->setVisible(!shown);
    for (Card *card : {m_textCard, m_metricsCard, m_trendCard})
        card->setVisible(shown);
    // row is dereferenced only when shown is true, since && stops first.
    m_recordingCard->setVisible(shown && row->hasAudio);
    if (!shown) {
        // The id is cleared so a click cannot carry a stale id; the other fields keep the last
        // row's values while hidden.
        m_sessionId.clear();
        return;
    }
    const DictationSession &s = row->session;
    m_sessionId = s.id;
    m_starred = s.starred;
    m_hasAudio = row->hasAudio;
    showHeading(s.appName.value_or(QStringLiteral("Unknown")), s.topic.value_or(QString()));
    m_date->setText(HistoryTexts::longDate(s.createdAt));
    m_raw->setText(s.rawText);
    m_cleaned->setText(s.cleanedText);
    const QString change = HistoryTexts::changeText(s);
    m_change->setText(change);
    // The player gets the id only when it differs from the one it holds, so reselecting the same
    // row does not set it again.
    if (row->hasAudio && m_playerBar->sessionId() != s.id)
        m_playerBar->setSessionId(s.id);

    showMetric(QStringLiteral("Words"), QString::number(s.wordCount));
    showMetric(QStringLiteral("Duration"), HistoryTexts::durationText(s.durationMs));
    showMetric(QStringLiteral("Pace"), HistoryTexts::paceText(s.wordsPerMinute));
    // The count is served from FillerCache, because this runs on every selection.
    showMetric(QStringLiteral("Fillers removed"), QString::number(FillerCache::fillersRemoved(s)));
    showMetric(QStringLiteral("Text changed"), change);
    showMetric(QStringLiteral("Language"), s.language);
    showMetric(QStringLiteral("Topic"), s.topic.value_or(QString()).simplified());
    // The Topic row is hidden only when there is no topic at all; a blank topic still shows the
    // row, with an empty value.
    m_metricRows[QStringLiteral("Topic")]->setVisible(s.topic.has_value());
    updateButtons();
}

void HistoryDetailPane::showHeading(const QString &appName, const QString &topic)
{
    // The title and the topic chip share the heading row; the pane never widens for them.
    const QString title = appName.simplified();
    const QString chip = topic.simplified();
    QLabel *titleLabel = m_textCard->titleLabel();
    QLabel *chipLabel = m_textCard->trailingChip();
    if (chip.isEmpty()) {
        setFitted(titleLabel, title, innerWidth);
        // An empty trailing text clears the chip; its tooltip is cleared here because setFitted
        // does not run for it.
        m_textCard->setTrailingText(QString());
        chipLabel->setToolTip(QString());
        return;
    }
    const QMargins chipMargins = chipLabel->contentsMargins();
    const int chipExtra = chipMargins.left() + chipMargins.right();
    // share splits the room, the inner width minus the heading spacing, between the whole title
    // and chip widths. The chip's margins are added before the split and taken off after it, so
    // its padding counts against its share.
    const auto [titleWidth, chipWidth] = HistoryRowGeometry::share(
        wholeWidth(titleLabel, title), wholeWidth(chipLabel, chip) + chipExtra, innerWidth - Card::headingSpacing);
    setFitted(titleLabel, title, titleWidth);
    m_textCard->setTrailingText(chip);
    setFitted(chipLabel, chip, chipWidth - chipExtra);
}

void HistoryDetailPane::showMetric(const QString &label, const QString &value)
{
    // Captions do not wrap, so their sizeHint is their full width, and the value gets the room
    // that is left.
    const int captionWidth = m_metricCaptions[label]->sizeHint().width();
    setFitted(m_metricValues[label], value, innerWidth - captionWidth - metricSpacing);
}

void HistoryDetailPane::setPlayingId(const QString &id)
{
    m_playingId = id;
    updateButtons();
}

void HistoryDetailPane::setCopiedId(const QString &id)
{
    m_copiedId = id;
    updateButtons();
}

void HistoryDetailPane::setTrend(const QList<FillerTrend::Point> &points)
{
    TimeSeriesChart::Series rates{QStringLiteral("Filler"), Theme::chartLime(), {}};
    for (const FillerTrend::Point &p : points)
        rates.points.append({p.day, p.fillersPer100Words, {}});
    // The whole series is replaced on every call, on a day unit.
    m_trendChart->setSeries({rates}, TimeSeriesGeometry::Unit::day);
}

void HistoryDetailPane::updateButtons()
{
    // An empty session id never matches, even when the playing or copied id is also empty.
    const bool playing = !m_sessionId.isEmpty() && m_playingId == m_sessionId;
    const bool copied = !m_sessionId.isEmpty() && m_copiedId == m_sessionId;
    // The play button is shown only for dictations with audio.
    m_play->setVisible(m_hasAudio);
    m_play->setSymbol(playing ? QStringLiteral("stop.circle.fill") : QStringLiteral("play.circle"),
                      playing ? lime() : Typography::secondaryText());
    // Each of the three icons uses lime for its active state and secondary text otherwise.
    m_star->setSymbol(m_starred ? QStringLiteral("star.fill") : QStringLiteral("star"),
                      m_starred ? lime() : Typography::secondaryText());
    m_copy->setSymbol(copied ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.doc"),
                      copied ? lime() : Typography::secondaryText());
}
