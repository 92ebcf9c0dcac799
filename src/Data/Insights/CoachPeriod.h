#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The coach page's window: the last 7, 30 or 90 days, or the whole history. Raw values are exact.
enum class CoachPeriod { week, month, quarter, all };

namespace CoachPeriods {
QString rawValue(CoachPeriod period);
std::optional<CoachPeriod> fromRawValue(const QString &raw);
QList<CoachPeriod> allCases();
} // namespace CoachPeriods
