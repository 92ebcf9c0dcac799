#pragma once

#include "Data/Insights/SessionFigures.h"
#include "Data/Insights/SpeechPatterns.h"

#include <QDateTime>
#include <QList>

#include <optional>

class SessionStore;

/// The rows the coach page scores, read in one pass over the columns it uses, on a read connection
/// beside the writes.
namespace CoachRows {

/// What the coach counts in the rows of a window, read once for both the figures and the speech
/// patterns.
struct Rows
{
    /// Oldest first.
    QList<SessionFigures> figures;
    /// What SpeechPatterns::build() gives for the window's dictations, oldest first.
    SpeechPatterns patterns;
};

/// Dictations created at or after `from` and before `to` (each bound only when given). They are
/// measured and their speech patterns counted on the pool, a chunk at a time, while the rows are
/// still being stepped through: their texts are never held all at once. Empty when the read fails.
Rows read(SessionStore &store, const std::optional<QDateTime> &from, const std::optional<QDateTime> &to);

} // namespace CoachRows
