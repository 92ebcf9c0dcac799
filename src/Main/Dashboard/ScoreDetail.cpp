/*
 * Builds the score card's inner content as two columns and refreshes it from DashboardData. The
 * left column holds an intro note, a two-wide grid of ScoreComponentRow widgets in dimensionOrder,
 * an evidence line and a streak line. The right column, fixed at overTimeWidth, holds a heading, a
 * waiting note, a TimeSeriesChart and a best-value line. The constructor builds every widget once
 * and keeps pointers in members; setData only changes texts, values and visibility, and can run
 * any number of times.
 */
#include "Main/Dashboard/ScoreDetail.h"

#include "App/Style/Typography.h"
#include "Main/Charts/ChartGeometry.h"
#include "Main/Charts/TimeSeriesChart.h"
#include "Main/Dashboard/DashboardFigures.h"
#include "Main/Dashboard/ScoreComponentRow.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Width of the right-hand column; the left column has stretch 1, so only it grows with the card.
constexpr int overTimeWidth = 360;

// Word-wrapped label in the secondary text colour, used for each quiet note on the card.
QLabel *quietText(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Typography::font(style));
    label->setWordWrap(true);
    Typography::setTextColor(label, Typography::secondaryText());
    return label;
}
} // namespace

ScoreDetail::ScoreDetail(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scoreDetail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_invitation =
        quietText(QStringLiteral("Dictate once and your first score appears here, with exactly how it was made."),
                  TextStyle::caption, this);
    m_invitation->setObjectName(QStringLiteral("scoreInvitation"));
    column->addWidget(m_invitation);

    // m_body must be set before the two builders run, since both parent their column to it.
    m_body = new QWidget(this);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addWidget(buildExplained(), 1, Qt::AlignTop);
    row->addWidget(buildOverTime(), 0, Qt::AlignTop);
    column->addWidget(m_body);
    // Runs setData once on a default DashboardData so each label, row and the chart get their
    // visibility set before real data arrives.
    setData(DashboardData(), TimeSeriesGeometry::Unit::day);
}

const QList<CommDimension> &ScoreDetail::dimensionOrder()
{
    // Built on first call; both the grid and setData walk this list, so reordering it moves the
    // rows on the card.
    static const QList<CommDimension> order{CommDimension::fluency,    CommDimension::pace,
                                            CommDimension::clarity,    CommDimension::concision,
                                            CommDimension::directness, CommDimension::vocabulary};
    return order;
}

QWidget *ScoreDetail::buildExplained()
{
    auto *left = new QWidget(m_body);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(quietText(
        QStringLiteral("One score, six measured dimensions, each scored from your own dictations and blended by the "
                       "weights shown. The Coach page reads the same engine, so the two can never disagree."),
        TextStyle::caption, left));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(12);
    for (qsizetype i = 0; i < dimensionOrder().size(); ++i) {
        const CommDimension dimension = dimensionOrder()[i];
        auto *rowWidget = new ScoreComponentRow(CommDimensions::label(dimension), left);
        // setData and row() find rows again by dimension, so each dimension in the list must be
        // distinct.
        m_rows.insert(dimension, rowWidget);
        // Fills the grid row by row: index 3 (concision) lands at row 1, column 1, and six
        // dimensions make three rows.
        grid->addWidget(rowWidget, int(i / 2), int(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    m_evidenceRow = new QWidget(left);
    auto *evidence = new QHBoxLayout(m_evidenceRow);
    evidence->setContentsMargins(0, 0, 0, 0);
    evidence->setSpacing(6);
    evidence->addWidget(new SymbolLabel(QStringLiteral("lock.fill"), 10, Typography::secondaryText(), m_evidenceRow), 0,
                        Qt::AlignTop);
    m_evidence = quietText(QString(), TextStyle::caption2, m_evidenceRow);
    m_evidence->setObjectName(QStringLiteral("evidenceNote"));
    evidence->addWidget(m_evidence, 1);
    column->addWidget(m_evidenceRow);

    // Lime itself cannot be read on a light card (about 1.3:1): there the line takes the accent's
    // text shade, and stays lime in dark.
    const DynamicColor &lime = Theme::accentText();
    m_streakRow = new QWidget(left);
    auto *streak = new QHBoxLayout(m_streakRow);
    streak->setContentsMargins(0, 0, 0, 0);
    streak->setSpacing(4);
    streak->addWidget(new SymbolLabel(QStringLiteral("flame.fill"), 10, lime, m_streakRow));
    m_streak = new QLabel(m_streakRow);
    m_streak->setObjectName(QStringLiteral("streak"));
    m_streak->setFont(Typography::font(TextStyle::caption, QFont::DemiBold));
    Typography::setTextColor(m_streak, lime);
    streak->addWidget(m_streak);
    streak->addStretch(1);
    column->addWidget(m_streakRow);
    return left;
}

QWidget *ScoreDetail::buildOverTime()
{
    auto *right = new QWidget(m_body);
    right->setFixedWidth(overTimeWidth);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *heading = quietText(QStringLiteral("SCORE OVER TIME"), TextStyle::caption2, right);
    heading->setFont(Typography::font(TextStyle::caption2, QFont::Bold));
    column->addWidget(heading);
    m_waiting = quietText(
        QStringLiteral("Two spoken days draw the first line. Dictate today and tomorrow and watch it appear."),
        TextStyle::caption, right);
    m_waiting->setObjectName(QStringLiteral("scoreWaiting"));
    column->addWidget(m_waiting);
    m_chart = new TimeSeriesChart({2, 0, 0.2, 4, 4}, right);
    m_chart->setObjectName(QStringLiteral("scoreChart"));
    m_chart->setFixedAxis(ChartGeometry::percentAxis());
    m_chart->setFixedHeight(130);
    column->addWidget(m_chart);
    m_best = quietText(QString(), TextStyle::caption2, right);
    m_best->setObjectName(QStringLiteral("scoreBest"));
    column->addWidget(m_best);
    return right;
}

void ScoreDetail::setData(const DashboardData &data, TimeSeriesGeometry::Unit unit)
{
    const CommunicationScore &score = data.commScore;
    const bool scored = score.sessions > 0;
    m_invitation->setVisible(!scored);
    m_body->setVisible(scored);

    // The divisor sums every weight, including those of rows hidden below, floored at 0.001 so a
    // zero sum cannot divide by zero. With weights summing to 0.8, a dimension weighing 0.2 gets a
    // share of 0.25.
    double total = 0;
    for (const double weight : CommunicationScore::weights())
        total += weight;
    total = std::max(total, 0.001);
    for (const CommDimension dimension : dimensionOrder()) {
        // Not null: m_rows was filled from the same dimensionOrder list.
        ScoreComponentRow *rowWidget = m_rows.value(dimension);
        const std::optional<DimensionScore> value = score.dimension(dimension);
        // A dimension without a score hides its row, which keeps its earlier values; one missing
        // from weights() gets share 0.
        rowWidget->setVisible(value.has_value());
        if (value)
            rowWidget->setScore(value->value, 100, CommunicationScore::weights().value(dimension, 0) / total,
                                value->detail);
    }

    const std::optional<QString> note = score.evidenceNote();
    m_evidence->setText(note.value_or(QString()));
    m_evidenceRow->setVisible(note.has_value());
    // The text is always set, but the row shows only from two days on.
    m_streak->setText(QString::number(data.streakDays) + QStringLiteral(" days dictating in a row"));
    m_streakRow->setVisible(data.streakDays >= 2);

    // A line needs two points; with fewer the waiting note replaces chart and best line, though
    // the chart still receives the short series.
    const bool drawn = data.scoreSeries.size() >= 2;
    m_waiting->setVisible(!drawn);
    m_chart->setVisible(drawn);
    m_best->setVisible(drawn);
    TimeSeriesChart::Series scores{QStringLiteral("Score"), Theme::chartLime(), {}};
    int best = 0;
    for (const DashboardData::ScorePoint &point : data.scoreSeries) {
        scores.points.append({point.date, double(point.score), {}});
        best = std::max(best, point.score);
    }
    // Left unchanged while hidden, so it can hold an earlier period's value until two points
    // arrive again.
    if (drawn)
        m_best->setText(QStringLiteral("Best this period, ") + QString::number(best)
                        + QStringLiteral(". Every dictation moves it."));
    m_chart->setSeries({scores}, unit);
}
