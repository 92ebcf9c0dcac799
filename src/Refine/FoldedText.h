#pragma once

#include <QString>
#include <QStringMatcher>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A text case-folded code point by code point (full folding, as a case-insensitive regular
/// expression compares), remembering which code point of the text each folded unit came from. A
/// case-insensitive literal matches the text at a place only where its folding occurs in the folded
/// text starting and ending on whole code points, so finding the folding narrows every match down
/// to a few places that the expression itself then confirms.
class FoldedText
{
public:
    explicit FoldedText(const QString &text);

    /// Calls `visit(textOffset)` for every place where `foldedLiteral` occurs in the folded text on
    /// whole code points, in increasing order.
    template <typename Visit>
    void forEachOccurrence(const QString &foldedLiteral, Visit visit) const;

    /// The text offsets of those places, in increasing order.
    std::vector<int> occurrences(const QString &foldedLiteral) const;

    /// Whether a case-insensitive literal of this folding is compared as a string, code point by
    /// code point through the full folding of the text, so that it matches exactly at the places
    /// above. A single code point is compared through its simple folding instead, which this text
    /// does not model.
    static bool comparesAsString(const QString &foldedLiteral);

    /// Follows a rewrite of the text: every range of `ranges` (ascending, apart, on code point
    /// boundaries of the old text) was replaced by `replacement`, giving `newText`.
    void replace(const std::vector<std::pair<int, int>> &ranges, const QString &replacement, const QString &newText);

    /// The full case folding of a text, code point by code point.
    static QString fold(QStringView text);

private:
    void build(const QString &text);
    /// Appends the folding of the text with origins counted from `base`.
    static void append(QStringView text, int base, std::u16string &folded, std::vector<int> &origin);
    qsizetype firstUnitAt(int textOffset) const;
    int originOf(qsizetype unit) const { return m_ascii ? int(unit) : m_origin[size_t(unit)]; }
    bool startsCodePoint(qsizetype unit) const
    {
        return m_ascii || unit == 0 || unit == qsizetype(m_folded.size())
               || m_origin[size_t(unit)] != m_origin[size_t(unit - 1)];
    }

    std::u16string m_folded;
    /// An ASCII text folds unit for unit, each folded unit coming from the same offset: no origins
    /// are kept then, and the folding is kept as bytes, which are searched fastest.
    bool m_ascii = false;
    std::string m_asciiFolded;
    std::string m_nextAsciiFolded;
    std::vector<int> m_origin; ///< text offset of the code point each folded unit came from
    // The next folding is built here and swapped in, so that rewrites reuse the same memory.
    std::u16string m_nextFolded;
    std::vector<int> m_nextOrigin;
};

template <typename Visit>
void FoldedText::forEachOccurrence(const QString &foldedLiteral, Visit visit) const
{
    if (m_ascii) {
        std::string literal;
        literal.reserve(size_t(foldedLiteral.size()));
        for (const QChar c : foldedLiteral) {
            // Anything else never occurs in an ASCII folding.
            if (c.unicode() >= 0x80)
                return;
            literal.push_back(char(c.unicode()));
        }
        const std::string_view folded(m_asciiFolded);
        for (size_t at = folded.find(literal); at != std::string_view::npos; at = folded.find(literal, at + 1))
            visit(int(at));
        return;
    }
    const QStringView folded(m_folded.data(), qsizetype(m_folded.size()));
    const qsizetype length = foldedLiteral.size();
    const QStringMatcher matcher(foldedLiteral);
    for (qsizetype at = matcher.indexIn(folded); at >= 0; at = matcher.indexIn(folded, at + 1)) {
        if (startsCodePoint(at) && startsCodePoint(at + length))
            visit(originOf(at));
    }
}
