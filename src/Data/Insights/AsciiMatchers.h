#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <bitset>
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
/// The runs of ASCII word characters (letters, digits, "_") of a pure ASCII text, in order: the
/// only places where most shapes below can begin a match. Found once per text, they serve every
/// matcher counting over it.
class AsciiWords
{
public:
    struct Span
    {
        qsizetype start = 0;
        qsizetype end = 0; ///< one past the last character
    };

    /// Finds the runs of `text`, which must be pure ASCII; the object can be reused.
    void find(QStringView text);
    const std::vector<Span> &spans() const { return m_spans; }

private:
    std::vector<Span> m_spans;
};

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
    /// The same, given the word runs of `text`.
    int count(QStringView text, const AsciiWords &words) const;

private:
    enum class Shape { phrases, separatedWords, doubledWord };

    void setAlternatives(const QStringList &lowerCase);
    /// Whether matches can begin only where a word run begins, so that count() walks the runs.
    bool startsOnWords() const;
    int countPhrases(const char16_t *text, qsizetype n) const;
    int countPhrasesAtWordStarts(const char16_t *text, qsizetype n, const AsciiWords &words) const;
    int countSeparatedWords(const char16_t *text, qsizetype n) const;
    int countSeparatedWordsAtWordStarts(const char16_t *text, qsizetype n, const AsciiWords &words) const;
    int countDoubledWords(const char16_t *text, qsizetype n, const AsciiWords &words) const;
    /// Length of the first alternative that matches at `at` and satisfies `accept(end)`, or 0.
    template <typename Accept>
    qsizetype firstAlternative(const char16_t *text, qsizetype n, qsizetype at, Accept &&accept) const;

    Shape m_shape = Shape::phrases;
    std::vector<std::u16string> m_alternatives; // lower-case, in the expression's order
    /// For each ASCII character, the alternatives that can start with it, in order.
    std::array<std::vector<int>, 128> m_byFirst;
    /// Whether some alternative can start with the character (the scan's quick test).
    std::array<bool, 128> m_startsAlternative{};
    /// Whether some alternative can start with the two characters, or is one character long: the
    /// second quick test, for scans that try every position.
    std::array<std::bitset<128>, 128> m_startsPair{};
    /// Whether the text at `at` can begin a match, by its first two characters.
    bool mayStartAt(const char16_t *text, qsizetype n, qsizetype at) const
    {
        const char16_t first = text[at] & 0x7F;
        if (at + 1 == n)
            return m_startsAlternative[first];
        return m_startsPair[first][text[at + 1] & 0x7F];
    }
    /// A leading boundary and only letters first: matches can begin only where a word begins.
    bool m_wordStartsOnly = false;
    /// Every alternative begins with a word character (a separated word then begins a word run).
    bool m_alternativesStartWords = true;
    bool m_leadingBoundary = false;
    bool m_trailingBoundary = false;
};
