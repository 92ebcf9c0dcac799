#pragma once

#include <QDateTime>
#include <QTimeZone>

/// Day, hour, month and year arithmetic in one time zone, the way a user reads their own clock:
/// days start at local midnight (or the first instant after it when a daylight-saving jump skips
/// midnight), and adding a day keeps the wall-clock time. Insight code takes a Calendar and a
/// "now" from its caller so tests can pin both; production code uses `Calendar::current()`.
///
/// Every result is in this calendar's zone. An invalid QDateTime means "the calendar gives no such
/// date" (an invalid input, or a date outside Qt's range); callers handle it as a missing bound.
class Calendar
{
public:
    /// The system's local time zone (honours TZ).
    static Calendar current();

    explicit Calendar(const QTimeZone &zone);

    QTimeZone timeZone() const { return m_zone; }

    /// `date` seen in this calendar's zone.
    QDateTime local(const QDateTime &date) const;

    QDateTime startOfHour(const QDateTime &date) const;
    QDateTime startOfDay(const QDateTime &date) const;
    QDateTime startOfMonth(const QDateTime &date) const;
    QDateTime startOfYear(const QDateTime &date) const;

    /// Hours are absolute (3600 s each); days, months and years keep the local wall-clock time.
    QDateTime addHours(const QDateTime &date, int hours) const;
    QDateTime addDays(const QDateTime &date, int days) const;
    QDateTime addMonths(const QDateTime &date, int months) const;
    QDateTime addYears(const QDateTime &date, int years) const;

    /// Local hour of day, 0 to 23.
    int hour(const QDateTime &date) const;

private:
    QDateTime wallClock(const QDate &day, const QTime &time) const;

    QTimeZone m_zone;
};
