/*
 * Converts HistorySort values to and from their exact raw text.
 */
#include "Data/Records/HistorySort.h"

namespace HistorySorts {

QString rawValue(HistorySort sort)
{
    switch (sort) {
    case HistorySort::newest: return QStringLiteral("newest");
    case HistorySort::oldest: return QStringLiteral("oldest");
    case HistorySort::longest: return QStringLiteral("longest");
    }
    // Reached only for a value outside the three enumerators, and gives an empty string.
    return {};
}

std::optional<HistorySort> fromRawValue(const QString &raw)
{
    // A linear scan, so any text that does not match exactly, a different case included, gives
    // nullopt.
    for (HistorySort s : allCases()) {
        if (rawValue(s) == raw)
            return s;
    }
    return std::nullopt;
}

QList<HistorySort> allCases()
{
    return {HistorySort::newest, HistorySort::oldest, HistorySort::longest};
}

} // namespace HistorySorts
