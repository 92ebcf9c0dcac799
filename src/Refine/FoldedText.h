#pragma once

#include <QString>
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

    const QString &folded() const { return m_folded; }

    /// Calls `visit(textOffset)` for every place where `foldedLiteral` occurs in the folded text on
    /// whole code points, in increasing order.
    template <typename Visit> void forEachOccurrence(const QString &foldedLiteral, Visit visit) const;

    /// Follows a rewrite of the text: every range of `ranges` (ascending, apart, on code point
    /// boundaries of the old text) was replaced by `replacement`, giving `newText`.
    void replace(const std::vector<std::pair<int, int>> &ranges, const QString &replacement, const QString &newText);

    /// The full case folding of a text, code point by code point.
    static QString fold(QStringView text);

private:
    void build(const QString &text);
    /// Appends the folding of text[from, to) with origins counted from `base`.
    static void append(QStringView text, int base, QString &folded, std::vector<int> &origin);
    qsizetype firstUnitAt(int textOffset) const;
    bool startsCodePoint(qsizetype unit) const
    {
        return unit == 0 || unit == m_folded.size() || m_origin[size_t(unit)] != m_origin[size_t(unit - 1)];
    }

    QString m_folded;
    std::vector<int> m_origin; ///< text offset of the code point each folded unit came from
};

template <typename Visit> void FoldedText::forEachOccurrence(const QString &foldedLiteral, Visit visit) const
{
    const QStringView folded(m_folded);
    const qsizetype length = foldedLiteral.size();
    for (qsizetype at = folded.indexOf(foldedLiteral); at >= 0; at = folded.indexOf(foldedLiteral, at + 1)) {
        if (startsCodePoint(at) && startsCodePoint(at + length))
            visit(m_origin[size_t(at)]);
    }
}
