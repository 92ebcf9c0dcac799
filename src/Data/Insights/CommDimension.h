#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The six dimensions of the Quill score, in the order used everywhere (lists, radar, texts).
enum class CommDimension { pace, fluency, directness, concision, clarity, vocabulary };

namespace CommDimensions {
QString rawValue(CommDimension dimension);
std::optional<CommDimension> fromRawValue(const QString &raw);
QList<CommDimension> allCases();
/// Display name: "Pace", "Fluency", "Directness", "Concision", "Clarity", "Vocabulary".
QString label(CommDimension dimension);
} // namespace CommDimensions
