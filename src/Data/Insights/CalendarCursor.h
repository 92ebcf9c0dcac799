#pragma once

#include "Data/Insights/Calendar.h"

#include <QDateTime>

/// The local day, month and hour of many instants in a row, for counting over a whole history.
/// Each zone conversion costs about a microsecond; instants of one day share their day's answers,
/// so the calendar is asked once per day instead of several times per instant. Gives exactly what
/// the calendar gives, in any order of instants.
class CalendarCursor
{
public:
    explicit CalendarCursor(const Calendar &calendar);

    /// Moves to `date`. False when the calendar cannot give its day; the answers below are then
    /// those of the last date placed.
    bool place(const QDateTime &date);

    const QDateTime &startOfDay() const { return m_dayStart; }
    /// May be invalid when the calendar cannot give the month's first day.
    const QDateTime &startOfMonth() const { return m_monthStart; }
    /// Local hour of day of the date placed, 0 to 23.
    int hour() const { return m_hour; }

private:
    const Calendar &m_calendar;
    QTimeZone m_zone;
    qint64 m_dayFromMs = 0; ///< [from, to) of the day held; empty when none
    qint64 m_dayToMs = 0;
    QDateTime m_dayStart;
    QDateTime m_monthStart;
    /// Whether the zone's offset is the same all day, so the hour follows from the elapsed time.
    bool m_evenDay = false;
    int m_firstHour = 0;
    int m_hour = 0;
};
