#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <vector>

/// One compiled ICU regular expression, applied the way cleanup needs it: no options (case-insensitivity
/// comes from a leading "(?i)"), "$1" templates, non-overlapping matches over the whole text. A pattern
/// that does not compile is kept as invalid: it matches nothing and leaves every text unchanged.
///
/// The compiled pattern is immutable, so one instance may be shared by any number of threads.
class IcuRegex
{
public:
    explicit IcuRegex(const QString &pattern);

    bool isValid() const { return m_pattern != nullptr; }

    /// Whether the expression matches anywhere in the text.
    bool contains(const QString &text) const;
    /// The number of non-overlapping matches over the whole text (0 for an invalid expression).
    int count(const QString &text) const;
    /// Every match replaced by the template, where "$1" names the first group and "\" quotes the next
    /// character. An invalid expression or template gives the text unchanged.
    QString replaceAll(const QString &text, const QString &replacementTemplate) const;

    /// `replaceAll` for an expression that is tried only near its words. The caller vouches that
    /// every match of the expression holds its words at one of the places `wordsAt` (ascending), and
    /// that a match holding the words at `at` can begin at or after `floor` only at
    /// `matchStart(text, at, floor)` (or at no place at all, which it tells by giving a place before
    /// `floor`). The template is plain text with "\" quoting the next character and "$1" to "$9"
    /// naming a group.
    QString replaceAllNear(const QString &text, const std::vector<int> &wordsAt,
                           const std::function<int(const QString &text, int at, int floor)> &matchStart,
                           const QString &replacementTemplate) const;

    /// The start of the first match at or after `from` (-1 when there is none). Text before `from`
    /// still counts for anchors and word boundaries.
    int indexIn(const icu::UnicodeString &text, int from = 0) const;

    /// A new matcher over `text`, which must outlive it; null for an invalid expression.
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString &text) const;

    /// The text quoted so that it matches itself literally inside a pattern.
    static QString escapedPattern(const QString &text);

    static icu::UnicodeString toIcu(const QString &text);
    static QString fromIcu(const icu::UnicodeString &text);

private:
    std::shared_ptr<const icu::RegexPattern> m_pattern;
};
