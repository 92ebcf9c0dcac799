/*
 * Builds and fills a row of four equal-width tiles from a CommunicationScore. The constructor
 * creates each tile and gives it, through addLines, a unit label beside its value and a note label
 * under it. It then draws once through setScore, so every label has text before a real score
 * arrives. setScore is the only refresh. Each call rewrites the values, fonts, colours and lines
 * of all four tiles, choosing a filled or an empty look by whether the score holds any session.
 */
#include "Main/Coach/SummaryTiles.h"

#include "Main/Coach/CoachStyle.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Widgets/Tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SummaryTiles::SummaryTiles(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_score = new Tile(QStringLiteral("scope"), QStringLiteral("Quill Score"), this);
    m_level = new Tile(QStringLiteral("chart.bar.fill"), QStringLiteral("Current level"), this);
    m_sessions = new Tile(QStringLiteral("doc.text.fill"), QStringLiteral("Sessions analysed"), this);
    m_trend = new Tile(QStringLiteral("arrow.up.right"), QStringLiteral("Improvement trend"), this);
    m_score->setObjectName(QStringLiteral("scoreTile"));
    m_level->setObjectName(QStringLiteral("levelTile"));
    m_sessions->setObjectName(QStringLiteral("sessionsTile"));
    m_trend->setObjectName(QStringLiteral("trendTile"));
    m_scoreLines = addLines(m_score);
    m_levelLines = addLines(m_level);
    m_sessionsLines = addLines(m_sessions);
    m_trendLines = addLines(m_trend);
    // Stretch factor 1 on every tile splits the row's width evenly, and the 84-pixel floor gives
    // each tile the same least height whether or not its lines are shown.
    for (Tile *tile : {m_score, m_level, m_sessions, m_trend}) {
        tile->setMinimumHeight(84);
        row->addWidget(tile, 1, Qt::AlignVCenter);
    }
    setScore(CommunicationScore(), CoachPeriod::month);
}

SummaryTiles::Lines SummaryTiles::addLines(Tile *tile)
{
    Lines lines;
    // The small unit stands right after the big number, the trust line under them.
    auto *column = qobject_cast<QVBoxLayout *>(tile->layout());
    // Expects the tile's layout to be a vertical column whose last item is a horizontal row; if
    // either cast yields null, the matching label stays parented to the tile but outside any
    // layout.
    auto *valueRow = column ? qobject_cast<QHBoxLayout *>(column->itemAt(column->count() - 1)->layout()) : nullptr;
    lines.unit = CoachStyle::namedLabel(QStringLiteral("tileUnit"), QString(), Typography::font(TextStyle::caption),
                                        Typography::secondaryText(), tile);
    lines.note = CoachStyle::namedLabel(QStringLiteral("tileNote"), QString(), Typography::font(TextStyle::caption2),
                                        Typography::secondaryText(), tile);
    if (valueRow)
        valueRow->insertWidget(1, lines.unit, 0, Qt::AlignBaseline);
    if (column)
        column->addWidget(lines.note);
    // A starting size only: setScore sets the value font again on every call, 26 points in the
    // empty look.
    tile->valueLabel()->setFont(Typography::font(30, QFont::Bold));
    return lines;
}

void SummaryTiles::setLine(QLabel *label, const QString &text)
{
    // A hidden label is left out of its layout, so a tile with no unit or note closes the gap
    // instead of keeping a blank line.
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void SummaryTiles::setScore(const CommunicationScore &score, CoachPeriod period)
{
    // With no sessions every tile takes the empty look except Sessions, which still shows its
    // count.
    const bool hasData = score.sessions > 0;
    const std::optional<int> change = CoachTexts::scoreChange(score);

    // Quill score.
    m_score->setValue(hasData ? QString::number(score.overall) : CoachTexts::noValue());
    m_score->valueLabel()->setFont(Typography::font(hasData ? 30 : 26, QFont::Bold));
    setLine(m_scoreLines.unit, hasData ? QStringLiteral("/ 100") : QString());
    setLine(m_scoreLines.note, hasData ? CoachTexts::scoreCaption(score) : QString());
    // The chip needs both data and a previous score; otherwise it is cleared, so a chip from an
    // earlier score is not left standing.
    if (hasData && change) {
        // Only a strict rise counts as up; a change of 0 gives a chip that does not read as rising
        // but keeps the neutral colour.
        m_score->setTrend(Trend{*change > 0, CoachTexts::chipText(*change)});
        if (*change < 0) {
            // A fall is marked in the coach's attention colour, not the neutral chip.
            Typography::setTextColor(m_score->chip(), CoachStyle::attention());
            m_score->chip()->setFill(CoachStyle::attention(), 0.14);
        }
    } else {
        m_score->setTrend(std::nullopt);
    }

    // Level.
    const int level = CoachTexts::clampedLevel(score.levelIndex());
    m_level->setValue(hasData ? QStringLiteral("Level ") + QString::number(level) : CoachTexts::noValue());
    m_level->valueLabel()->setFont(Typography::font(hasData ? 22 : 26, QFont::Bold));
    setLine(m_levelLines.unit, hasData ? QStringLiteral("of 7") : QString());
    setLine(m_levelLines.note, hasData ? CoachTexts::levelName(level) : QString());
    Typography::setTextColor(m_levelLines.note, CoachStyle::limeText());

    // Sessions.
    m_sessions->setValue(QString::number(score.sessions));
    setLine(m_sessionsLines.note, CoachTexts::sessionsCaption(score.sessions, period));
    // The sessions tile never shows a unit; clearing it on each call keeps it hidden.
    setLine(m_sessionsLines.unit, QString());

    // Trend.
    if (hasData && change) {
        m_trend->setValue(CoachTexts::signedNumber(*change));
        m_trend->valueLabel()->setFont(Typography::font(30, QFont::Bold));
        // Each branch sets the colour again so none carries over from the previous score: lime for
        // a rise, the attention colour for a fall or 0.
        Typography::setTextColor(m_trend->valueLabel(), *change > 0 ? CoachStyle::limeText() : CoachStyle::attention());
        setLine(m_trendLines.unit, QStringLiteral("points"));
        setLine(m_trendLines.note, QStringLiteral("versus the period before"));
    } else {
        m_trend->setValue(CoachTexts::noValue());
        m_trend->valueLabel()->setFont(Typography::font(26, QFont::Bold));
        Typography::setTextColor(m_trend->valueLabel(), Typography::primaryText());
        setLine(m_trendLines.unit, QString());
        setLine(m_trendLines.note, QStringLiteral("needs a previous period"));
    }
}
