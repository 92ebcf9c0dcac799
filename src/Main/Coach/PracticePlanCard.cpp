/*
 * Shows the drills DrillCatalogue picks for a score as cells in the card's body, laid out by a
 * ColumnsLayout. Each cell's button re-emits its own drill through the practise signal. setScore
 * rebuilds the whole body only when the plan differs from the one already shown, so repeating an
 * equal score keeps the existing widgets and their connections.
 */
#include "Main/Coach/PracticePlanCard.h"

#include "App/Style/QuietButtonStyle.h"
#include "Main/Coach/CoachStyle.h"
#include "Main/Coach/ColumnsLayout.h"
#include "Main/Coach/DrillCatalogue.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PracticePlanCard::PracticePlanCard(QWidget *parent)
    : CoachPanel(QStringLiteral("bolt.fill"), QStringLiteral("Your practice plan"),
                 QStringLiteral("Specific, small exercises based on your own patterns."), parent)
{
    setObjectName(QStringLiteral("practicePlanCard"));
    // Starting from a default score gives the card a body before the first real score arrives;
    // with no body yet, this first call always builds.
    setScore(CommunicationScore());
}

void PracticePlanCard::setScore(const CommunicationScore &score)
{
    const QList<PracticeExercise> plan = DrillCatalogue::plan(score);
    // An equal plan with an existing body skips the rebuild. The body() check makes the first call
    // build even when the new plan equals the still-empty m_plan.
    if (plan == m_plan && body())
        return;
    m_plan = plan;
    // A new body widget is built for every change instead of editing the existing cells in place.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("practiceCells"));
    // One line of cells while each keeps its minimum width; on a narrow page they wrap into
    // further lines rather than widen the page.
    auto *cells = new ColumnsLayout(body, 10, 10);
    for (const PracticeExercise &e : m_plan)
        cells->addWidget(practiceCell(e, body));
    setBody(body);
}

QWidget *PracticePlanCard::practiceCell(const PracticeExercise &exercise, QWidget *parent)
{
    auto *cell = new RoundedPanel(parent);
    cell->setObjectName(QStringLiteral("practiceCell"));
    cell->setAccessibleName(exercise.title);
    cell->setFill(Theme::subtleFill());
    cell->setRadius(12);
    // Each cell is at least 190 pixels tall however short its title and instruction are.
    cell->setMinimumHeight(190);
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *tile = new RoundedPanel(cell);
    tile->setFill(CoachStyle::lime(), 0.12);
    tile->setRadius(9);
    tile->setFixedSize(32, 32);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new SymbolLabel(exercise.icon, 15, CoachStyle::limeText(), tile), 0, Qt::AlignCenter);
    column->addWidget(tile);
    column->addWidget(CoachStyle::namedLabel(QStringLiteral("drillTitle"), exercise.title,
                                             Typography::font(TextStyle::caption, QFont::DemiBold),
                                             Typography::primaryText(), cell, true));
    column->addWidget(CoachStyle::namedLabel(QStringLiteral("drillInstruction"), exercise.instruction,
                                             Typography::font(TextStyle::footnote), Typography::secondaryText(), cell,
                                             true));
    // The stretch takes the spare height, pushing the time row and the button to the bottom of the
    // cell.
    column->addStretch(1);
    auto *time = new QHBoxLayout;
    time->setSpacing(6);
    time->addWidget(new SymbolLabel(QStringLiteral("clock"), 10, Typography::secondaryText(), cell));
    time->addWidget(
        CoachStyle::label(exercise.minutes, Typography::font(TextStyle::footnote), Typography::secondaryText(), cell));
    time->addStretch(1);
    column->addLayout(time);
    auto *button = new QPushButton(QStringLiteral("Practise now"), cell);
    button->setObjectName(QStringLiteral("practiseNow"));
    QuietButtonStyle::apply(button);
    column->addWidget(button, 0, Qt::AlignLeft);
    // The lambda captures the exercise by value, so the signal still carries this drill after a
    // later setScore replaces m_plan.
    connect(button, &QPushButton::clicked, this, [this, exercise] { Q_EMIT practise(exercise); });
    return cell;
}
