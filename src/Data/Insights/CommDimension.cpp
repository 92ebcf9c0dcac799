/*
 * Maps each communication dimension to its raw string and its display label, and raw strings back,
 * with allCases() fixing the order.
 */
#include "Data/Insights/CommDimension.h"

namespace CommDimensions {

QString rawValue(CommDimension dimension)
{
    switch (dimension) {
    case CommDimension::pace: return QStringLiteral("pace");
    case CommDimension::fluency: return QStringLiteral("fluency");
    case CommDimension::directness: return QStringLiteral("directness");
    case CommDimension::concision: return QStringLiteral("concision");
    case CommDimension::clarity: return QStringLiteral("clarity");
    case CommDimension::vocabulary: return QStringLiteral("vocabulary");
    }
    // Reached only for a value outside the enum; the empty string then matches no raw value.
    return {};
}

std::optional<CommDimension> fromRawValue(const QString &raw)
{
    // Exact, case-sensitive match against each raw value in allCases() order, so the display label
    // "Pace" does not parse.
    for (CommDimension d : allCases()) {
        if (rawValue(d) == raw)
            return d;
    }
    return std::nullopt;
}

QList<CommDimension> allCases()
{
    // CommunicationScore builds its dimension list in this order, and its strongest() and
    // weakest() keep this order among equal values.
    return {CommDimension::pace,      CommDimension::fluency, CommDimension::directness,
            CommDimension::concision, CommDimension::clarity, CommDimension::vocabulary};
}

QString label(CommDimension dimension)
{
    switch (dimension) {
    case CommDimension::pace: return QStringLiteral("Pace");
    case CommDimension::fluency: return QStringLiteral("Fluency");
    case CommDimension::directness: return QStringLiteral("Directness");
    case CommDimension::concision: return QStringLiteral("Concision");
    case CommDimension::clarity: return QStringLiteral("Clarity");
    case CommDimension::vocabulary: return QStringLiteral("Vocabulary");
    }
    return {};
}

} // namespace CommDimensions
