/*
 * Holds small text measures for the refiners. The filler expression is compiled once and shared by
 * needsModel and fillerCount. changeRatio compares grapheme keys from one table, so equal
 * characters in both texts get the same key.
 */
#include "Refine/RefinerSupport.h"

#include "Refine/Graphemes.h"
#include "Refine/IcuRegex.h"

#include <algorithm>

const QString RefinerSupport::fillerPattern =
    QStringLiteral("(?i)(^|[\\s,.])(um|uh|uhm|erm|hmm|mhm|you know|i mean|este|pues|o sea|osea|eh|ehm)([\\s,.!?]|$)");

namespace {

const IcuRegex &fillerExpression()
{
    static const IcuRegex expression(RefinerSupport::fillerPattern);
    return expression;
}

} // namespace

double RefinerSupport::changeRatio(const QString &from, const QString &to)
{
    Graphemes::Keys keys;
    const std::vector<uint32_t> a = keys.of(from);
    const std::vector<uint32_t> b = keys.of(to);
    if (a.empty() && b.empty())
        return 0;
    const int longer = int(std::max(a.size(), b.size()));
    // Example: "cat" to "cut" is one substitution over a longer length of 3, giving about 0.33.
    return double(Graphemes::distance(a, b)) / double(longer);
}

bool RefinerSupport::needsModel(const QString &text)
{
    static const IcuRegex doubledWord(QStringLiteral("(?i)\\b(\\w+)\\s+\\1\\b"));
    return fillerExpression().contains(text) || doubledWord.contains(text);
}

int RefinerSupport::fillerCount(const QString &text)
{
    return fillerExpression().count(text);
}
