#pragma once

#include "Data/Insights/AsciiMatchers.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

#include <unicode/regex.h>

class IcuRegex;

/// Counts the non-overlapping matches of one ICU regular expression over whole texts, with no
/// matching options. An expression that does not compile counts 0 for every text.
///
/// Built for counting the same expression over many texts: the expression is compiled once, one
/// matcher is reused, and pure ASCII text of a shape that AsciiMatcher knows skips ICU altogether.
/// Each counter owns its matcher: use one counter per thread.
class RegexCounter
{
public:
    explicit RegexCounter(const QString &pattern);
    ~RegexCounter();
    RegexCounter(RegexCounter &&) noexcept;
    RegexCounter &operator=(RegexCounter &&) noexcept;

    bool isValid() const;
    int count(QStringView text);
    /// The same for a text the caller already knows to be pure ASCII (or not).
    int count(QStringView text, bool isAscii);
    /// The same for a pure ASCII text whose word runs the caller has found.
    int count(QStringView text, const AsciiWords &words);

private:
    /// The matches of the matcher over `input`; `status` says whether it went through.
    int countIn(const icu::UnicodeString &input, UErrorCode &status);

    std::unique_ptr<IcuRegex> m_regex;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
    std::optional<AsciiMatcher> m_ascii;
};
