#pragma once

#include "Main/Widgets/Card.h"

#include <QColor>
#include <QStringList>

class QComboBox;
class QLabel;
class WordChips;

/// "Related phrases": a picker of the period's topics and the words that come up most often in the
/// chosen topic's dictations, as a sentence and as chips in the topic's colour.
class RelatedWordsCard : public Card
{
    Q_OBJECT
public:
    explicit RelatedWordsCard(QWidget *parent = nullptr);

    /// The picker's entries (most words first) with `selected` chosen; emits nothing.
    void setTopics(const QStringList &topics, const QString &selected);
    /// The words of the chosen topic, most frequent first.
    void setWords(const QString &topic, const QStringList &words, const QColor &tint);

    QComboBox *picker() const { return m_picker; }
    QLabel *sentenceLabel() const { return m_sentence; }
    QLabel *emptyLabel() const { return m_empty; }
    WordChips *chips() const { return m_chips; }

    static constexpr int width = 360;

Q_SIGNALS:
    /// The user picked another topic.
    void topicPicked(const QString &topic);

private:
    QComboBox *m_picker = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_sentence = nullptr;
    WordChips *m_chips = nullptr;
    QLabel *m_note = nullptr;
};
