#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <string>
#include <vector>

/// Hand-written counters for the few expression shapes that insights count over every stored
/// dictation. On text that is pure ASCII they count exactly what ICU counts for the same expression
/// (tests compare both on generated text); any other text, and any expression of another shape,
/// goes to ICU. ICU's general matcher is some twenty times slower on these simple shapes, too slow
/// for a dashboard over a whole history.
///
/// Shapes recognised (case-insensitive through a leading "(?i)"):
/// - phrases: "(?i)" [\b] "(" a|b|... ")" [\b], or a single bare phrase, each phrase made of letters,
///   spaces and "." (any character but a line break); a phrase with a non-ASCII letter never
///   matches ASCII text and is left out;
/// - separated words: "(?i)(^|[\s,.])(" a|b|... ")([\s,.!?]|$)";
/// - a doubled word: "(?i)\b(\w+)\s+\1\b".
class AsciiMatcher
{
public:
    /// The matcher for `pattern`, or nothing when its shape is not one of the above.
    static std::optional<AsciiMatcher> forPattern(const QString &pattern);

    static bool isAscii(QStringView text);
    /// ICU's \w restricted to ASCII: letters, digits and "_".
    static bool isWordCharacter(char16_t c);

    /// Non-overlapping matches over the whole of `text`, which must be pure ASCII.
    int count(QStringView text) const;

private:
    enum class Shape { phrases, separatedWords, doubledWord };

    void setAlternatives(const QStringList &lowerCase);
    int countPhrases(const char16_t *text, qsizetype n) const;
    int countPhrasesAtWordStarts(const char16_t *text, qsizetype n) const;
    int countSeparatedWords(const char16_t *text, qsizetype n) const;
    int countDoubledWords(const char16_t *text, qsizetype n) const;
    /// Length of the first alternative that matches at `at` and satisfies `accept(end)`, or 0.
    template <typename Accept>
    qsizetype firstAlternative(const char16_t *text, qsizetype n, qsizetype at, Accept &&accept) const;

    Shape m_shape = Shape::phrases;
    std::vector<std::u16string> m_alternatives; // lower-case, in the expression's order
    /// For each ASCII character, the alternatives that can start with it, in order.
    std::array<std::vector<int>, 128> m_byFirst;
    /// Whether some alternative can start with the character (the scan's quick test).
    std::array<bool, 128> m_startsAlternative{};
    /// A leading boundary and only letters first: matches can begin only where a word begins.
    bool m_wordStartsOnly = false;
    bool m_leadingBoundary = false;
    bool m_trailingBoundary = false;
};
