#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

/// User-perceived characters (extended grapheme clusters) of a text. Two characters are equal when
/// they are canonically equivalent: a precomposed ‘é’ and ‘e’ followed by a combining accent are one
/// character each, and the same one. Comparisons are case-sensitive.
class Graphemes
{
public:
    /// Calls `visit(start, length)` for every character, in order, with UTF-16 offsets into `text`.
    template <typename Visit>
    static void forEach(const QString &text, Visit visit);

    /// The number of characters.
    static int count(const QString &text);
    /// A letter in the wide sense, or a combining mark (so a decomposed accent stays with its letter).
    static bool isLetterOrMark(char32_t c);
    /// The UTF-16 length of the first character (0 for an empty text).
    static int firstLength(const QString &text);

    /// Gives every character a number, equal numbers for equal characters. One table serves the
    /// texts that are compared with each other.
    class Keys
    {
    public:
        std::vector<uint32_t> of(const QString &text);
        uint32_t ofCharacter(const QString &text, int start, int length);

    private:
        std::unordered_map<std::u16string, uint32_t> m_table;
    };

    /// The Levenshtein distance between two key sequences: every insertion, deletion and
    /// substitution costs 1.
    static int distance(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b);
    /// Whether that distance is at most `limit`; quick for small limits.
    static bool withinDistance(const uint32_t *a, int m, const uint32_t *b, int n, int limit);

    /// The text split into its characters' texts.
    static std::vector<QString> split(const QString &text);

    /// The full lower-case and upper-case mappings of a text (root locale, context-sensitive).
    static QString lowercased(const QString &text);
    static QString uppercased(const QString &text);

private:
    static int followingBoundary(const QString &text, int offset);
};

template <typename Visit>
void Graphemes::forEach(const QString &text, Visit visit)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        // Between two ASCII code units there is always a boundary, except inside CR LF; everything
        // else asks the break rules.
        if (p[i] < 0x80 && (i + 1 == n || (p[i + 1] < 0x80 && !(p[i] == u'\r' && p[i + 1] == u'\n')))) {
            visit(i, 1);
            ++i;
            continue;
        }
        const int next = followingBoundary(text, i);
        visit(i, next - i);
        i = next;
    }
}
