#pragma once

#include <QList>
#include <QString>

#include <optional>

/// Order of the history listing. Raw values are exact and case-sensitive.
enum class HistorySort { newest, oldest, longest };

namespace HistorySorts {
QString rawValue(HistorySort sort);
std::optional<HistorySort> fromRawValue(const QString &raw);
QList<HistorySort> allCases();
} // namespace HistorySorts
