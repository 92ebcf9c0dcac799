/*
 * Implements the whitespace-word, letter-word, trimming and composition measures declared in the
 * header. Whitespace words come from a plain scan over UTF-16 units. Letter words and character
 * counts walk whole code points, so a surrogate pair is judged as one character and combining
 * marks are found by their Unicode category. Every function is pure, and the view-returning ones
 * give slices of their input, which must outlive the result.
 */
#include "Data/Insights/TextMeasures.h"

namespace TextMeasures {

qsizetype wordCount(QStringView text)
{
    // A word is counted on each step from whitespace (or the start) into non-whitespace, so "a
    // b\n" gives 2.
    qsizetype count = 0;
    bool inWord = false;
    for (QChar c : text) {
        if (isWhitespace(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

QList<QStringView> words(QStringView text)
{
    QList<QStringView> result;
    qsizetype start = -1;
    // Runs one past the end so a final word is closed as if a space followed; text[i] is read only
    // while i < size.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || isWhitespace(text[i]);
        if (space) {
            if (start >= 0)
                result.append(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return result;
}

namespace {

/// Walks the code points of a text; `f(index, codePoint)` for each (unpaired surrogates as is).
template <typename F>
void forEachCodePoint(QStringView text, F &&f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        // A high surrogate followed by a low one becomes one code point and the index moves by
        // two; a lone surrogate is passed on as its own unit.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            f(i, QChar::surrogateToUcs4(c, text[i + 1]));
            i += 2;
        } else {
            f(i, char32_t(c.unicode()));
            i += 1;
        }
    }
}

bool isMark(char32_t c)
{
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}
} // namespace

QList<QStringView> letterWords(QStringView text)
{
    QList<QStringView> result;
    qsizetype start = -1;
    forEachCodePoint(text, [&](qsizetype at, char32_t c) {
        // A mark joins only a word already begun, so "e" followed by U+0301 stays one word while a
        // mark at the start of a text or after a space is dropped.
        const bool letter = QChar::isLetter(c) || (start >= 0 && isMark(c));
        if (letter) {
            if (start < 0)
                start = at;
        } else if (start >= 0) {
            result.append(text.mid(start, at - start));
            start = -1;
        }
    });
    // Flushes a word that runs to the end of the text, since no non-letter closed it.
    if (start >= 0)
        result.append(text.mid(start));
    return result;
}

qsizetype characterCount(QStringView word)
{
    qsizetype count = 0;
    forEachCodePoint(word, [&](qsizetype, char32_t c) {
        // Marks are skipped, so "e" followed by U+0301 counts as 1.
        if (!isMark(c))
            ++count;
    });
    return count;
}

namespace {
bool isSpaceOrTab(QChar c)
{
    // A line feed is a control character, not a space separator, so line breaks are never trimmed
    // here.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
} // namespace

QStringView trimmedSpacesAndTabs(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpaceOrTab(text[from]))
        ++from;
    // Stops at `from`, so an all-space text gives an empty view instead of crossing indices.
    while (to > from && isSpaceOrTab(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

QString composed(const QString &text)
{
    // Below U+0300 no character decomposes or combines, so most texts skip the normalizer.
    for (QChar c : text) {
        if (c.unicode() >= 0x0300)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

} // namespace TextMeasures
