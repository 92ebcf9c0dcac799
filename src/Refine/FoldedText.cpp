/*
 * Keeps a case-folded copy of a text along with the text offset of the code point each folded unit
 * came from, so a search in the folded copy maps back to the text. Pure ASCII text takes a fast
 * path: a lowered byte string with no origin table, because the offsets coincide. build() folds
 * from scratch. replace() splices the existing folding after a rewrite. It falls back to build()
 * when a surrogate pair forms at a seam, or when a non-ASCII replacement ends the ASCII path. New
 * foldings are assembled in the m_next buffers and swapped in.
 */
#include "Refine/FoldedText.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace {

bool isAscii(QStringView text)
{
    const char16_t *p = text.utf16();
    char16_t any = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        any |= p[i];
    // ORing all units sets a bit at or above bit 7 whenever any unit is 0x80 or more, so a single
    // comparison decides.
    return any < 0x80;
}

// ASCII folds to itself but for the capitals.
void lowerAscii(QStringView text, char *out)
{
    const char16_t *p = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(p[i] >= u'A' && p[i] <= u'Z' ? p[i] + 32 : p[i]);
}

} // namespace

FoldedText::FoldedText(const QString &text)
{
    build(text);
}

void FoldedText::build(const QString &text)
{
    m_folded.clear();
    m_origin.clear();
    m_asciiFolded.clear();
    m_ascii = isAscii(text);
    if (m_ascii) {
        m_asciiFolded.resize(size_t(text.size()));
        lowerAscii(text, m_asciiFolded.data());
        return;
    }
    m_folded.reserve(size_t(text.size()) + 16);
    m_origin.reserve(size_t(text.size()) + 16);
    append(text, 0, m_folded, m_origin);
}

void FoldedText::append(QStringView text, int base, std::u16string &folded, std::vector<int> &origin)
{
    const char16_t *p = text.utf16();
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const char16_t unit = p[i];
        if (unit < 0x80) {
            folded.push_back(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
            origin.push_back(base + i);
            ++i;
            continue;
        }
        const int start = i;
        UChar32 c;
        // U16_NEXT moves i past one whole code point (two units for a valid surrogate pair), so
        // the folding sees a complete code point.
        U16_NEXT(p, i, n, c);
        (void)c;
        // Full folding of one code point yields only a few units; for example ß folds to "ss", two
        // units.
        UChar buffer[32];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strFoldCase(buffer, 32, reinterpret_cast<const UChar *>(p + start), i - start,
                                             U_FOLD_CASE_DEFAULT, &status);
        // On failure or an empty result the original units are kept, so folding never drops text.
        if (U_FAILURE(status) || length <= 0) {
            folded.append(p + start, size_t(i - start));
            for (int k = start; k < i; ++k)
                origin.push_back(base + start);
            continue;
        }
        folded.append(reinterpret_cast<const char16_t *>(buffer), size_t(length));
        // Every unit of a multi-unit folding points to the code point's start. Equal origins in
        // neighbouring units are how startsCodePoint recognises a unit inside a code point.
        for (int32_t k = 0; k < length; ++k)
            origin.push_back(base + start);
    }
}

QString FoldedText::fold(QStringView text)
{
    std::u16string folded;
    std::vector<int> origin;
    folded.reserve(size_t(text.size()));
    append(text, 0, folded, origin);
    return QString(reinterpret_cast<const QChar *>(folded.data()), qsizetype(folded.size()));
}

std::vector<int> FoldedText::occurrences(const QString &foldedLiteral) const
{
    std::vector<int> out;
    forEachOccurrence(foldedLiteral, [&out](int at) { out.push_back(at); });
    return out;
}

bool FoldedText::comparesAsString(const QString &foldedLiteral)
{
    // True for more than one code point: "ab" is true, while "a" or a single surrogate pair is
    // false.
    return foldedLiteral.size() > 2
           || (foldedLiteral.size() == 2 && !(foldedLiteral[0].isHighSurrogate() && foldedLiteral[1].isLowSurrogate()));
}

qsizetype FoldedText::firstUnitAt(int textOffset) const
{
    if (m_ascii)
        return textOffset;
    // Origins never decrease, so lower_bound finds the first folded unit whose origin is at or
    // after the offset, which is that code point's first folded unit.
    return std::lower_bound(m_origin.begin(), m_origin.end(), textOffset) - m_origin.begin();
}

void FoldedText::replace(const std::vector<std::pair<int, int>> &ranges, const QString &replacement,
                         const QString &newText)
{
    // Folding goes code point by code point, so the folding of the new text is the old one's outside
    // the ranges with the replacement's in between, unless a surrogate pair forms where they meet.
    const int replacementLength = int(replacement.size());
    auto joinsPair = [&newText](int at) {
        return at > 0 && at < newText.size() && newText[at - 1].isHighSurrogate() && newText[at].isLowSurrogate();
    };
    int delta = 0;
    for (const auto &[start, end] : ranges) {
        const int newStart = start + delta;
        // A high surrogate meeting a low surrogate at a seam forms a new code point that neither
        // side's folding contains, so splicing would be wrong and the whole text is refolded.
        if (joinsPair(newStart) || joinsPair(newStart + replacementLength)) {
            build(newText);
            return;
        }
        // delta turns old offsets into new ones: replacing [2,5) with one unit shifts every later
        // range by -2.
        delta += replacementLength - (end - start);
    }

    if (m_ascii) {
        // A non-ASCII replacement needs origins, which the ASCII path does not keep, so the
        // folding is rebuilt.
        if (!isAscii(replacement)) {
            build(newText);
            return;
        }
        // Still ASCII: the folded text is spliced like the text itself.
        std::string lowered(size_t(replacement.size()), '\0');
        lowerAscii(replacement, lowered.data());
        m_nextAsciiFolded.clear();
        m_nextAsciiFolded.reserve(size_t(newText.size()));
        size_t copied = 0;
        for (const auto &[start, end] : ranges) {
            m_nextAsciiFolded.append(m_asciiFolded, copied, size_t(start) - copied);
            m_nextAsciiFolded.append(lowered);
            copied = size_t(end);
        }
        m_nextAsciiFolded.append(m_asciiFolded, copied, m_asciiFolded.size() - copied);
        std::swap(m_asciiFolded, m_nextAsciiFolded);
        return;
    }

    std::u16string foldedReplacement;
    std::vector<int> replacementOrigin;
    append(replacement, 0, foldedReplacement, replacementOrigin);

    std::u16string &folded = m_nextFolded;
    std::vector<int> &origin = m_nextOrigin;
    folded.clear();
    origin.clear();
    folded.reserve(m_folded.size() + ranges.size() * (foldedReplacement.size() + 1));
    origin.reserve(folded.capacity());
    size_t copied = 0;
    delta = 0;
    auto copyUpTo = [&](size_t unit) {
        folded.append(m_folded, copied, unit - copied);
        const size_t from = origin.size();
        // Copied origins are old-text offsets; adding delta moves them to their place in newText.
        origin.insert(origin.end(), m_origin.begin() + qsizetype(copied), m_origin.begin() + qsizetype(unit));
        for (size_t k = from; k < origin.size(); ++k)
            origin[k] += delta;
    };
    for (const auto &[start, end] : ranges) {
        copyUpTo(size_t(firstUnitAt(start)));
        folded.append(foldedReplacement);
        for (const int o : replacementOrigin)
            origin.push_back(start + delta + o);
        // Copying resumes at the first folded unit of the range's end, which skips the folded
        // units of the replaced text.
        copied = size_t(firstUnitAt(end));
        delta += replacementLength - (end - start);
    }
    copyUpTo(m_folded.size());
    std::swap(m_folded, m_nextFolded);
    std::swap(m_origin, m_nextOrigin);
}
