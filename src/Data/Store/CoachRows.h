#pragma once

#include "Data/Insights/SessionFigures.h"
#include "Data/Records/DictationSession.h"

#include <QDateTime>
#include <QList>

#include <optional>

class SessionStore;

/// The rows the coach page scores, read in one pass over the columns it uses, on a read connection
/// beside the writes.
namespace CoachRows {

/// The rows of a window, read once for both the figures and the speech patterns, oldest first.
struct Rows
{
    QList<SessionFigures> figures;
    /// Only what the speech patterns look at: the texts, whether cleanup ran, the word count.
    QList<DictationSession> texts;
};

/// Dictations created at or after `from` and before `to` (each bound only when given). The figures
/// are measured on the pool while the rows are still being stepped through. Empty when the read
/// fails.
Rows read(SessionStore &store, const std::optional<QDateTime> &from, const std::optional<QDateTime> &to);

} // namespace CoachRows
