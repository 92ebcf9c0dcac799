#pragma once

#include <QMetaType>
#include <QString>

/// What a refiner gives back: the cleaned text and how much it changed from the refiner's input
/// (0 to 1; 0 where a fallback hands the input back unchanged).
struct RefineResult
{
    QString text;
    double changeRatio = 0;

    bool operator==(const RefineResult &) const = default;
};

Q_DECLARE_METATYPE(RefineResult)
