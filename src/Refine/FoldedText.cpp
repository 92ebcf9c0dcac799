#include "Refine/FoldedText.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

FoldedText::FoldedText(const QString &text)
{
    build(text);
}

void FoldedText::build(const QString &text)
{
    m_folded.clear();
    m_origin.clear();
    m_folded.reserve(text.size() + 16);
    m_origin.reserve(size_t(text.size()) + 16);
    append(text, 0, m_folded, m_origin);
}

void FoldedText::append(QStringView text, int base, QString &folded, std::vector<int> &origin)
{
    const char16_t *p = text.utf16();
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const char16_t unit = p[i];
        if (unit < 0x80) {
            // ASCII folds to itself but for the capitals.
            folded.append(QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit));
            origin.push_back(base + i);
            ++i;
            continue;
        }
        const int start = i;
        UChar32 c;
        U16_NEXT(p, i, n, c);
        (void)c;
        UChar buffer[32];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strFoldCase(buffer, 32, reinterpret_cast<const UChar *>(p + start), i - start,
                                             U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status) || length <= 0) {
            folded.append(QStringView(p + start, i - start));
            for (int k = start; k < i; ++k)
                origin.push_back(base + start);
            continue;
        }
        folded.append(QStringView(reinterpret_cast<const char16_t *>(buffer), length));
        for (int32_t k = 0; k < length; ++k)
            origin.push_back(base + start);
    }
}

QString FoldedText::fold(QStringView text)
{
    QString folded;
    std::vector<int> origin;
    folded.reserve(text.size());
    append(text, 0, folded, origin);
    return folded;
}

qsizetype FoldedText::firstUnitAt(int textOffset) const
{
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
        if (joinsPair(newStart) || joinsPair(newStart + replacementLength)) {
            build(newText);
            return;
        }
        delta += replacementLength - (end - start);
    }

    QString foldedReplacement;
    std::vector<int> replacementOrigin;
    append(replacement, 0, foldedReplacement, replacementOrigin);

    QString folded;
    std::vector<int> origin;
    folded.reserve(m_folded.size() + qsizetype(ranges.size()) * (foldedReplacement.size() + 1));
    origin.reserve(size_t(folded.capacity()));
    qsizetype copied = 0;
    delta = 0;
    auto copyUpTo = [&](qsizetype unit) {
        folded.append(QStringView(m_folded).mid(copied, unit - copied));
        const size_t from = origin.size();
        origin.insert(origin.end(), m_origin.begin() + copied, m_origin.begin() + unit);
        for (size_t k = from; k < origin.size(); ++k)
            origin[k] += delta;
    };
    for (const auto &[start, end] : ranges) {
        copyUpTo(firstUnitAt(start));
        folded.append(foldedReplacement);
        for (const int o : replacementOrigin)
            origin.push_back(start + delta + o);
        copied = firstUnitAt(end);
        delta += replacementLength - (end - start);
    }
    copyUpTo(m_folded.size());
    m_folded = std::move(folded);
    m_origin = std::move(origin);
}
