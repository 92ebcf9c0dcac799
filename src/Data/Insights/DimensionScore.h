#pragma once

#include "Data/Insights/CommDimension.h"

#include <QString>

#include <optional>

/// One dimension of a Quill score. Identified by its dimension's raw value.
struct DimensionScore
{
    CommDimension dimension = CommDimension::pace;
    int value = 0;
    /// The same dimension over the previous group; absent when there was none to compare with.
    std::optional<int> previous;
    /// Short evidence text, such as "2.5 fillers / 100 words".
    QString detail;

    QString id() const { return CommDimensions::rawValue(dimension); }
    bool operator==(const DimensionScore &) const = default;
};
