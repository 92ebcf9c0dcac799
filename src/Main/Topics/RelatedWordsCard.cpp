/*
 * Shows one topic's related words beside a picker of topics, for a caller that drives the card
 * from outside. The caller fills the picker with `setTopics` and the words with `setWords`; a user
 * choice in the picker comes back only through `topicPicked`, and the caller then answers with new
 * words. `setWords` switches the card between two states: the empty label alone, or the sentence,
 * chips and note together.
 */
#include "Main/Topics/RelatedWordsCard.h"

#include "App/Style/Typography.h"
#include "Main/Topics/TopicFigures.h"
#include "Main/Topics/WordChips.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

RelatedWordsCard::RelatedWordsCard(QWidget *parent)
    : Card(QStringLiteral("Related phrases"), parent)
{
    setObjectName(QStringLiteral("relatedWords"));
    setFillHeight(true);
    // The card is fixed at `width` (360) points, and the picker below is capped at that width less
    // an inset on each side, so a long topic name cannot widen the card.
    setFixedWidth(width);

    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("topicPicker"));
    m_picker->setAccessibleName(QStringLiteral("Topic"));
    // As wide as its names, up to the card's width: a longer name is cut in the box, whole in the
    // list and in the tooltip.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_picker->setMaximumWidth(width - 2 * inset);
    // `activated` fires only on a user's choice, not when `setTopics` sets the index. The tooltip
    // follows the choice so that a name cut short in the box can still be read in full.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        m_picker->setToolTip(m_picker->itemText(index));
        Q_EMIT topicPicked(m_picker->itemText(index));
    });
    content()->addWidget(m_picker, 0, Qt::AlignLeft);

    m_empty = new QLabel(QStringLiteral("Not enough text in this topic yet."), this);
    m_empty->setObjectName(QStringLiteral("relatedEmpty"));
    m_empty->setFont(Typography::font(TextStyle::caption));
    Typography::setTextColor(m_empty, Typography::secondaryText());
    content()->addWidget(m_empty);

    m_sentence = new QLabel(this);
    m_sentence->setObjectName(QStringLiteral("relatedSentence"));
    m_sentence->setFont(Typography::font(TextStyle::caption));
    m_sentence->setWordWrap(true);
    Typography::setTextColor(m_sentence, Typography::secondaryText());
    content()->addWidget(m_sentence);

    m_chips = new WordChips(this);
    content()->addWidget(m_chips);

    m_note = new QLabel(QStringLiteral("These are the words that show up most often inside this topic."), this);
    m_note->setObjectName(QStringLiteral("relatedNote"));
    QFont noteFont = Typography::font(TextStyle::caption2);
    noteFont.setItalic(true);
    m_note->setFont(noteFont);
    m_note->setWordWrap(true);
    m_note->setContentsMargins(0, 2, 0, 0);
    Typography::setTextColor(m_note, Typography::secondaryText());
    content()->addWidget(m_note);

    // The card starts in its empty state: an empty word list shows only the "not enough text"
    // label and clears the chips.
    setWords(QString(), {}, QColor());
}

void RelatedWordsCard::setTopics(const QStringList &topics, const QString &selected)
{
    // Blocking the picker's signals keeps the clear, the refill and the index change from emitting
    // anything while the list is rebuilt.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    m_picker->addItems(topics);
    // If `selected` is not in the list, `indexOf` returns -1, so nothing is chosen and the tooltip
    // becomes empty.
    m_picker->setCurrentIndex(int(topics.indexOf(selected)));
    m_picker->setToolTip(m_picker->currentText());
}

void RelatedWordsCard::setWords(const QString &topic, const QStringList &words, const QColor &tint)
{
    // `any` picks one of the two states. The chips are still handed an empty list, so old chips do
    // not stay behind hidden.
    const bool any = !words.isEmpty();
    m_empty->setVisible(!any);
    m_sentence->setVisible(any);
    m_chips->setVisible(any);
    m_note->setVisible(any);
    m_sentence->setText(any ? TopicFigures::relatedSentence(topic, words) : QString());
    m_chips->setWords(words, tint);
}
