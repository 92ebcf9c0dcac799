/*
 * Builds the ladder of seven personas, marks where the user stands, and adds an optional footer
 * sentence below them. setScore works out the clamped level and the footer, and skips the rebuild
 * when neither has changed. Otherwise it builds one card per persona with personaCard, and each
 * card builds its two lists with personaList. A persona's standing decides how its card and
 * portrait are coloured and which badge it shows.
 */
#include "Main/Coach/LadderCard.h"

#include "Main/Coach/CoachStyle.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Coach/PersonaPortrait.h"
#include "Main/Widgets/CapsuleLabel.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LadderCard::LadderCard(QWidget *parent)
    : CoachPanel(QStringLiteral("trophy.fill"), QStringLiteral("The communication leaderboard"),
                 QStringLiteral("Seven communicators, best first. Find yourself, then look one row up."), parent)
{
    setObjectName(QStringLiteral("ladderCard"));
    // Builds the ladder for a default score, so the card has a body before the first load.
    setScore(CommunicationScore());
}

void LadderCard::setScore(const CommunicationScore &score)
{
    // Clamping keeps a stored level outside 1 to 7 inside the ladder's range, so the standing and
    // "You are here" always point at one of the seven rows.
    const int level = CoachTexts::clampedLevel(score.levelIndex());
    const std::optional<QString> footer = CoachTexts::ladderFooter(score);
    // Seven persona cards are a fair amount of widgets: build them again only when what they show changed.
    const std::pair<int, int> shown{level, score.sessions > 0 ? 1 : 0};
    // m_shown and m_footer are updated only after this check. A repeated score therefore returns
    // before any widget is created.
    if (m_shown == shown && m_footer == footer)
        return;
    m_shown = shown;
    m_footer = footer;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Each persona's standing comes from its own level, the user's clamped level and the session
    // count. That standing decides the card's colours and badge.
    for (const LadderPersona &p : LadderPersona::all())
        column->addWidget(personaCard(p, LadderPersona::standing(p.level, level, score.sessions), body));
    // The footer box exists only when ladderFooter gives a sentence, and ladderFooter gives none
    // when the score counts no dictations.
    if (footer) {
        auto *box = new RoundedPanel(body);
        box->setObjectName(QStringLiteral("ladderFooter"));
        box->setFill(Theme::subtleFill());
        box->setRadius(10);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(11, 11, 11, 11);
        row->setSpacing(9);
        row->addWidget(new SymbolLabel(QStringLiteral("arrow.turn.right.up"), 12, CoachStyle::limeText(), box), 0,
                       Qt::AlignTop);
        row->addWidget(CoachStyle::namedLabel(QStringLiteral("ladderFooterText"), *footer,
                                              Typography::font(TextStyle::caption), Typography::secondaryText(), box,
                                              true),
                       1);
        column->addWidget(box);
    }
    setBody(body);
}

QWidget *LadderCard::personaCard(const LadderPersona &persona, LadderPersona::Standing standing, QWidget *parent)
{
    using Standing = LadderPersona::Standing;
    auto *card = new RoundedPanel(parent);
    card->setObjectName(QStringLiteral("personaCard"));
    card->setAccessibleName(persona.title());
    card->setRadius(13);
    // The current row gets a faint lime fill and a strong lime border. The next row gets a purple
    // border. Every other row gets the plain card stroke.
    switch (standing) {
    case Standing::current:
        card->setFill(CoachStyle::lime(), 0.06);
        card->setBorder(CoachStyle::lime(), 1.5, 0.8);
        break;
    case Standing::next:
        card->setFill(Theme::subtleFill(), 0.4);
        card->setBorder(Theme::chartPurple(), 1.5, 0.7);
        break;
    case Standing::none:
        card->setFill(Theme::subtleFill(), 0.4);
        card->setBorder(Theme::cardStroke(), 1);
        break;
    }
    auto *row = new QHBoxLayout(card);
    // The portrait's rank badge overhangs its square by 6 at the top and the left.
    row->setContentsMargins(7, 7, 13, 13);
    row->setSpacing(16);
    row->addWidget(new PersonaPortrait(persona.level, standing, card), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    // The 6 at the top matches the badge overhang above the portrait's square, so the title starts
    // level with the square and not with the badge.
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(CoachStyle::namedLabel(QStringLiteral("personaTitle"), persona.title(),
                                               Typography::font(TextStyle::callout, QFont::Bold),
                                               Typography::primaryText(), card));
    // Only the top persona, level 7, gets a crown.
    if (persona.level == 7)
        titleRow->addWidget(new SymbolLabel(QStringLiteral("crown.fill"), 10, CoachStyle::limeText(), card));
    // Only the current and next rows carry a badge. The current row's badge is lime with ink text,
    // and the next row's is purple with white text.
    if (standing != Standing::none) {
        auto *badge = new CapsuleLabel(card);
        badge->setObjectName(QStringLiteral("personaBadge"));
        const bool current = standing == Standing::current;
        badge->setText(current ? QStringLiteral("You are here") : QStringLiteral("Next target"));
        badge->setFont(Typography::font(9, QFont::Bold));
        badge->setContentsMargins(7, 2, 7, 2);
        badge->setFill(current ? CoachStyle::lime() : Theme::chartPurple());
        Typography::setTextColor(badge, current ? DynamicColor{Theme::ink(), Theme::ink()} : CoachStyle::white());
        titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    // The stretch pushes "Level n of 7" to the right edge of the title row.
    titleRow->addStretch(1);
    titleRow->addWidget(
        CoachStyle::label(QStringLiteral("Level ") + QString::number(persona.level) + QStringLiteral(" of 7"),
                          Typography::font(TextStyle::footnote), Typography::secondaryText(), card));
    column->addLayout(titleRow);
    column->addWidget(
        CoachStyle::label(persona.who, Typography::font(TextStyle::caption), Typography::secondaryText(), card, true));
    auto *standard = new QHBoxLayout;
    standard->setSpacing(5);
    standard->addWidget(new SymbolLabel(QStringLiteral("scope"), 9, Theme::chartLime(), card));
    standard->addWidget(
        CoachStyle::label(persona.standard, Typography::font(TextStyle::footnote), Theme::chartLime(), card, true), 1);
    column->addLayout(standard);

    auto *lists = new QHBoxLayout;
    lists->setSpacing(18);
    // The two lists share the free width equally through stretch 1 each. The quote column keeps
    // its fixed 250 and takes no stretch.
    lists->addWidget(personaList(QStringLiteral("Does well"), persona.well, QStringLiteral("checkmark.circle.fill"),
                                 CoachStyle::lime(), card),
                     1, Qt::AlignTop);
    lists->addWidget(personaList(QStringLiteral("The mistakes"), persona.mistakes, QStringLiteral("xmark.circle.fill"),
                                 CoachStyle::attention(), card),
                     1, Qt::AlignTop);
    auto *sound = new QWidget(card);
    sound->setFixedWidth(250);
    auto *soundColumn = new QVBoxLayout(sound);
    soundColumn->setContentsMargins(0, 0, 0, 0);
    soundColumn->setSpacing(4);
    soundColumn->addWidget(CoachStyle::label(QStringLiteral("HOW THEY SOUND"), Typography::font(9, QFont::Bold),
                                             Typography::secondaryText(), sound));
    auto *quote = new RoundedPanel(sound);
    quote->setFill(Theme::subtleFill());
    quote->setRadius(8);
    auto *quoteLayout = new QVBoxLayout(quote);
    quoteLayout->setContentsMargins(8, 8, 8, 8);
    QFont italic = Typography::font(TextStyle::caption);
    italic.setItalic(true);
    quoteLayout->addWidget(CoachStyle::namedLabel(QStringLiteral("personaExample"),
                                                  QStringLiteral("“") + persona.example + QStringLiteral("”"), italic,
                                                  Typography::secondaryText(), quote, true));
    soundColumn->addWidget(quote);
    lists->addWidget(sound, 0, Qt::AlignTop);
    column->addLayout(lists);
    row->addLayout(column, 1);
    return card;
}

QWidget *LadderCard::personaList(const QString &title, const QStringList &items, const QString &symbol,
                                 const DynamicColor &tint, QWidget *parent)
{
    // Builds a column with an upper-cased heading and one marked row per item. An empty list
    // leaves only the heading.
    auto *list = new QWidget(parent);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        CoachStyle::label(title.toUpper(), Typography::font(9, QFont::Bold), Typography::secondaryText(), list));
    for (const QString &item : items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(5);
        auto *mark = new SymbolLabel(symbol, 9, CoachStyle::symbolColor(tint), list);
        // The 2 pixel top margin lowers the small mark so it sits level with the first line of
        // wrapped text. AlignTop keeps it there when the text runs over several lines.
        mark->setContentsMargins(0, 2, 0, 0);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(
            CoachStyle::label(item, Typography::font(TextStyle::caption), Typography::primaryText(), list, true), 1);
        column->addLayout(row);
    }
    return list;
}
