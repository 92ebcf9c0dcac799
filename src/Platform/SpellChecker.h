#pragma once

#include <QString>

/// Checks the spelling of single words.
class SpellChecker
{
public:
    virtual ~SpellChecker() = default;

    /// Whether `word` is spelled correctly in the language `languageCode` ("en"). A language the
    /// checker has no dictionary for counts every word as correct. Thread-safe.
    virtual bool isCorrect(const QString &word, const QString &languageCode) const = 0;
};
