#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Applies the personal dictionary to a transcript before any other cleanup. A rule with a replacement
/// is a correction (every whole-word occurrence of the term is replaced); a rule without one is a
/// vocabulary word (words that sound or look like it are rewritten to its exact form).
class DictionaryPass
{
public:
    struct Rule
    {
        QString term;
        std::optional<QString> replacement; ///< absent or empty: a vocabulary rule

        bool isCorrection() const { return replacement.has_value() && !replacement->isEmpty(); }
        bool operator==(const Rule &) const = default;
    };

    struct Result
    {
        QString text;
        int corrections = 0;   ///< one per correction rule that changed the text, one per vocabulary rewrite
        QStringList usedTerms; ///< in the order used; a vocabulary term once per rewrite

        bool operator==(const Result &) const = default;
    };

    /// Corrections first, in rule order, each on the output of the earlier ones; then vocabulary rules
    /// in rule order over the words of the corrected text, the first rule to claim a word keeping it.
    /// Pure; never fails.
    static Result apply(const QString &text, const QList<Rule> &rules);

    DictionaryPass() = delete;
};
