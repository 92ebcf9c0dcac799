/*
 * Builds the insight card once and keeps its sentence label. Later scores change only that label's
 * text and leave the widgets in place.
 */
#include "Main/Coach/InsightCard.h"

#include "Main/Coach/CoachStyle.h"
#include "Main/Coach/CoachTexts.h"

#include <QLabel>
#include <QVBoxLayout>

InsightCard::InsightCard(QWidget *parent)
    : CoachPanel(QStringLiteral("lightbulb.fill"), QStringLiteral("Today's insight"), QString(), parent)
{
    setObjectName(QStringLiteral("insightCard"));
    // The card has a fixed width of 300.
    setFixedWidth(300);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_sentence = CoachStyle::namedLabel(QStringLiteral("insightText"), QString(), Typography::font(TextStyle::callout),
                                        Typography::primaryText(), body, true);
    column->addWidget(m_sentence);
    // Sits between the sentence and the footnote and takes up the card's spare height.
    column->addStretch(1);
    QFont italic = Typography::font(TextStyle::caption2);
    italic.setItalic(true);
    column->addWidget(CoachStyle::namedLabel(QStringLiteral("insightFootnote"),
                                             QStringLiteral("Small, steady practice leads to real change."), italic,
                                             Typography::secondaryText(), body, true));
    // The body fills the card, so its stretch sets the footnote on the card's bottom edge.
    setBody(body, true);
    // Sets the default score's sentence, so the label is filled before the first load arrives.
    setScore(CommunicationScore());
}

void InsightCard::setScore(const CommunicationScore &score)
{
    // Replaces only the text. The label and the footnote are never rebuilt.
    m_sentence->setText(CoachTexts::insightText(score));
}
