#pragma once

#include "Platform/LanguageRecognizer.h"
#include "Platform/SpellChecker.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <mutex>

/// A language recogniser that answers from a table: text -> hypotheses.
class FakeLanguageRecognizer : public LanguageRecognizer
{
public:
    QHash<QString, QList<Hypothesis>> answers;

    QList<Hypothesis> hypotheses(const QString &text, int maximum) const override
    {
        return answers.value(text).mid(0, maximum);
    }
};

/// A spell checker that knows a set of words per language code and records what it was asked.
class FakeSpellChecker : public SpellChecker
{
public:
    QHash<QString, QSet<QString>> known; ///< language code -> correct words

    bool isCorrect(const QString &word, const QString &languageCode) const override
    {
        std::lock_guard lock(m_mutex);
        m_asked.append(word);
        return known.value(languageCode).contains(word);
    }

    QStringList asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    mutable QStringList m_asked;
};
