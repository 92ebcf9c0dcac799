#pragma once

#include <QString>

#include <optional>

/// One speaking drill of the coach page. Identified by `id`; the practice controller chooses its
/// hint for the second attempt by it ("fluency", "concision", "fewerWords", "clarity",
/// "directness", "pace", "summary30", "vocabulary").
struct PracticeExercise
{
    QString id;
    /// Name of the symbol shown for the drill.
    QString icon;
    QString title;
    /// Display text of the expected time, such as "3 min".
    QString minutes;
    QString instruction;
    std::optional<QString> example;

    bool operator==(const PracticeExercise &) const = default;
};
