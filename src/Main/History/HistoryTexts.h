#pragma once

#include "Data/Records/DictationSession.h"
#include "Data/Records/HistorySort.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

/// The short texts of the history page, computed the same way wherever they appear (rows, detail
/// pane, player bar, export). No text here ever shows "nan" or "inf". Callable from any thread.
namespace HistoryTexts {

/// The sort menu's labels: "Newest first", "Oldest first", "Most words".
QString sortLabel(HistorySort sort);

/// Whole seconds of `durationMs`: "42s" under a minute, else "1m 5s" (no hours, no leading zero).
QString durationText(qint64 durationMs);

/// What cleanup changed: "raw, cleanup off", "already clean" or "12% changed" (halves rounded away
/// from zero).
QString changeText(const DictationSession &session);

/// "m:ss" of the seconds rounded to the nearest whole second, halves away from zero; minutes do
/// not roll over into hours ("60:00").
QString timeText(double seconds);

/// The whole part of a rate of words per minute, cut toward zero, and " wpm". A rate that is not
/// finite or does not fit a whole number reads "– wpm".
QString paceText(double wordsPerMinute);

/// The speed chip: "1×", "1.5×" or "2×" (any other rate reads 2).
QString speedText(double rate);

/// Dates in the user's locale (the system locale when `localeName` is empty) and in `zone`:
/// the long date with the short time ("March 18, 2026 at 3:30 PM" in US English)…
QString longDate(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                 const QString &localeName = QString());
/// …and the abbreviated date with the short time ("Mar 18, 2026, 3:30 PM").
QString abbreviatedDate(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                        const QString &localeName = QString());

} // namespace HistoryTexts
