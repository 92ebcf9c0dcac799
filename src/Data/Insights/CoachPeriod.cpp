/*
 * Maps each coach period to its raw string and back.
 */
#include "Data/Insights/CoachPeriod.h"

namespace CoachPeriods {

QString rawValue(CoachPeriod period)
{
    switch (period) {
    case CoachPeriod::week: return QStringLiteral("week");
    case CoachPeriod::month: return QStringLiteral("month");
    case CoachPeriod::quarter: return QStringLiteral("quarter");
    case CoachPeriod::all: return QStringLiteral("all");
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<CoachPeriod> fromRawValue(const QString &raw)
{
    // Linear search over allCases(); the comparison is exact and case-sensitive, so "Week" or an
    // empty string gives nullopt.
    for (CoachPeriod p : allCases()) {
        if (rawValue(p) == raw)
            return p;
    }
    return std::nullopt;
}

QList<CoachPeriod> allCases()
{
    return {CoachPeriod::week, CoachPeriod::month, CoachPeriod::quarter, CoachPeriod::all};
}

} // namespace CoachPeriods
