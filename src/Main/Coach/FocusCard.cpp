/*
 * Builds the card that lists up to three priorities from a score's weakest dimensions. setScore
 * rebuilds the whole body on each call and hands it to setBody. Each row comes from priorityRow,
 * which takes its title, advice and optional evidence from CoachTexts. When the score counts no
 * sessions, an empty-state message replaces the rows.
 */
#include "Main/Coach/FocusCard.h"

#include "Main/Coach/CoachStyle.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Widgets/CapsuleLabel.h"
#include "Main/Widgets/RoundedPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FocusCard::FocusCard(QWidget *parent)
    : CoachPanel(QStringLiteral("target"), QStringLiteral("What to focus on next"),
                 QStringLiteral("Your top priorities for the biggest gain."), parent)
{
    setObjectName(QStringLiteral("focusCard"));
    setFixedWidth(400);
    // Fills the card with the result for a default score and empty patterns, so it has a body
    // before the first load arrives.
    setScore(CommunicationScore(), SpeechPatterns());
}

void FocusCard::setScore(const CommunicationScore &score, const SpeechPatterns &patterns)
{
    // A negative session count, as a restored score could hold, counts as no speech, just like
    // zero.
    if (score.sessions <= 0) {
        setBody(emptyState(QStringLiteral("Your priorities appear once there is speech to read.")));
        return;
    }
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QList<DimensionScore> weakest = score.weakest();
    // Rows follow the order of weakest() and stop at three. A score with fewer dimensions, such as
    // a restored one with some missing, gives fewer rows.
    for (qsizetype i = 0; i < weakest.size() && i < 3; ++i)
        column->addWidget(priorityRow(int(i), weakest.at(i), patterns, body));
    setBody(body);
}

QWidget *FocusCard::priorityRow(int index, const DimensionScore &dimension, const SpeechPatterns &patterns,
                                QWidget *parent)
{
    auto *box = new RoundedPanel(parent);
    box->setObjectName(QStringLiteral("priorityRow"));
    // Names the row after the dimension, because the visible number alone does not tell assistive
    // tools which dimension the row is about.
    box->setAccessibleName(CommDimensions::label(dimension.dimension));
    box->setFill(Theme::subtleFill());
    box->setRadius(12);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(11, 11, 11, 11);
    row->setSpacing(10);

    auto *badge = new CapsuleLabel(box);
    badge->setObjectName(QStringLiteral("priorityNumber"));
    // index counts from 0, so the badge shows 1, 2 or 3.
    badge->setText(QString::number(index + 1));
    badge->setFont(Typography::font(TextStyle::caption, QFont::Bold));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(22, 22);
    badge->setFill(CoachStyle::lime());
    Typography::setTextColor(badge, {Theme::ink(), Theme::ink()});
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *stack = new QVBoxLayout;
    stack->setSpacing(3);
    auto *titleLine = new QHBoxLayout;
    titleLine->addWidget(
        CoachStyle::namedLabel(QStringLiteral("priorityTitle"), CoachTexts::focusTitle(dimension.dimension),
                               Typography::font(TextStyle::callout, QFont::DemiBold), Typography::primaryText(), box));
    titleLine->addStretch(1);
    // The first two rows are marked high impact and the third medium, by position only and not by
    // how low the value is.
    const bool high = index < 2;
    const DynamicColor &chipColor = high ? CoachStyle::attention() : Theme::chartPurple();
    auto *chip = new CapsuleLabel(box);
    chip->setObjectName(QStringLiteral("impactChip"));
    chip->setText(high ? QStringLiteral("High impact") : QStringLiteral("Medium impact"));
    chip->setFont(Typography::font(TextStyle::caption2, QFont::DemiBold));
    chip->setContentsMargins(7, 2, 7, 2);
    // The chip's fill is its text colour at 0.14 opacity, so the two always change together.
    chip->setFill(chipColor, 0.14);
    Typography::setTextColor(chip, chipColor);
    titleLine->addWidget(chip, 0, Qt::AlignVCenter);
    stack->addLayout(titleLine);
    stack->addWidget(
        CoachStyle::namedLabel(QStringLiteral("priorityAdvice"), CoachTexts::focusAdvice(dimension.dimension),
                               Typography::font(TextStyle::caption), Typography::secondaryText(), box, true));
    // The evidence line is added only when the patterns give one for this dimension. Without it
    // the row ends at the advice.
    if (const std::optional<QString> evidence = CoachTexts::evidenceLine(dimension.dimension, patterns)) {
        QFont italic = Typography::font(TextStyle::caption2);
        italic.setItalic(true);
        stack->addWidget(CoachStyle::namedLabel(QStringLiteral("priorityEvidence"), *evidence, italic,
                                                Typography::secondaryText(), box, true));
    }
    // The stack takes all the width left beside the badge, so long advice wraps instead of
    // widening the fixed-width card.
    row->addLayout(stack, 1);
    return box;
}
