#pragma once

#include <QLocale>
#include <QString>

/// Number conversions for insight texts and scores. Every conversion to an integer goes through
/// these, so that a NaN or infinity (a zero-length recording, a rate read from a restored database)
/// becomes 0 instead of undefined behaviour or a garbage number in a text.
namespace InsightNumbers {

/// Rounded half away from zero; 0 for a value that is not finite; clamped to the qint64 range.
qint64 rounded(double value);
/// Cut toward zero; 0 for a value that is not finite; clamped to the qint64 range.
qint64 truncated(double value);
/// printf's "%.<decimals>f" with a full stop as the decimal mark whatever the locale ("0" decimals
/// included); a value that is not finite is written as 0.
QString fixed(double value, int decimals);
/// The user's locale for numbers and dates. The C/POSIX locale (no locale chosen at all) has no digit
/// grouping, so it reads as US English, the platform default.
QLocale userLocale();
/// An integer with the user's digit grouping ("12,345").
QString grouped(qint64 value);

} // namespace InsightNumbers
