/*
 * Shows the user's communication profile as a radar of the measured dimensions beside a title for
 * their level, the overall read and, under twenty sessions, a note that the read is preliminary.
 * Each setScore call builds a fresh body and hands it to the panel with setBody; with no sessions
 * the body is an empty-state message and radar() is null.
 */
#include "Main/Coach/ProfileCard.h"

#include "Main/Charts/RadarChart.h"
#include "Main/Coach/CoachStyle.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Coach/WhereYouAreCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProfileCard::ProfileCard(QWidget *parent)
    : CoachPanel(QStringLiteral("person.fill"), QStringLiteral("Your communication profile"),
                 QStringLiteral("How you sit across the traits Quillet can measure."), parent)
{
    setObjectName(QStringLiteral("profileCard"));
    setFixedWidth(380);
    // Gives the card a body from a default score before any real score is set.
    setScore(CommunicationScore());
}

void ProfileCard::setScore(const CommunicationScore &score)
{
    // Cleared first so radar() never points at the chart of an earlier body, including when the
    // empty state is shown below.
    m_radar = nullptr;
    if (score.sessions <= 0) {
        setBody(emptyState(QStringLiteral("Your profile forms as you dictate.")));
        return;
    }
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    QList<RadarGeometry::Point> points;
    for (CommDimension d : WhereYouAreCard::dimensionOrder()) {
        // Dimensions the score lacks are left out of the radar rather than drawn at zero. A value
        // of 73 becomes 0.73, the radar's fraction of its full radius.
        if (const std::optional<DimensionScore> ds = score.dimension(d))
            points.append({CommDimensions::label(d), ds->value / 100.0});
    }
    m_radar = new RadarChart(body);
    m_radar->setObjectName(QStringLiteral("profileRadar"));
    m_radar->setFixedSize(190, 190);
    m_radar->setPoints(points);
    row->addWidget(m_radar, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    // Centred beside the chart at its own height; its texts do not spread over the chart's.
    column->addStretch(1);
    column->addWidget(CoachStyle::namedLabel(
        QStringLiteral("profileTitle"), CoachTexts::archetype(CoachTexts::clampedLevel(score.levelIndex())),
        Typography::font(TextStyle::callout, QFont::Bold), CoachStyle::limeText(), body, true));
    column->addWidget(CoachStyle::namedLabel(QStringLiteral("profileRead"), score.overallRead(),
                                             Typography::font(TextStyle::caption), Typography::secondaryText(), body,
                                             true));
    // Sessions 1 to 19 get the note; from 20 on it is dropped.
    if (score.sessions <= 19)
        column->addWidget(CoachStyle::namedLabel(QStringLiteral("profileNote"),
                                                 QStringLiteral("This is a preliminary read. It sharpens as you pass ")
                                                     + QString::number(20) + QStringLiteral(" sessions."),
                                                 Typography::font(TextStyle::footnote), Typography::secondaryText(),
                                                 body, true));
    column->addStretch(1);
    row->addLayout(column, 1);
    setBody(body);
}
