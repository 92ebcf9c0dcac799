/*
 * Caches the local day around the last placed instant as a millisecond range, so later instants in
 * that range reuse its start of day and start of month and, when the zone's offset holds all day,
 * get their hour by arithmetic instead of a zone conversion.
 */
#include "Data/Insights/CalendarCursor.h"

CalendarCursor::CalendarCursor(const Calendar &calendar)
    : m_calendar(calendar)
    , m_zone(calendar.timeZone())
{
}

bool CalendarCursor::place(const QDateTime &date)
{
    if (!date.isValid())
        return false;
    const qint64 ms = date.toMSecsSinceEpoch();
    if (ms >= m_dayFromMs && ms < m_dayToMs) {
        // Whole hours since the day's start, added to the day's first hour: 2 h 59 min in gives
        // m_firstHour + 2.
        m_hour = m_evenDay ? m_firstHour + int((ms - m_dayFromMs) / 3'600'000) : m_calendar.hour(date);
        return true;
    }

    const QDate day = m_calendar.local(date).date();
    const QDateTime start = day.startOfDay(m_zone);
    if (!start.isValid())
        return false;
    m_dayStart = start;
    const QDateTime monthStart = QDate(day.year(), day.month(), 1).startOfDay(m_zone);
    m_monthStart = monthStart.isValid() ? monthStart : QDateTime();
    m_hour = m_calendar.hour(date);

    // A day whose end the calendar cannot give is not kept: the next instant asks again.
    const QDateTime end = day.addDays(1).startOfDay(m_zone);
    if (end.isValid() && end > start) {
        m_dayFromMs = start.toMSecsSinceEpoch();
        m_dayToMs = end.toMSecsSinceEpoch();
        m_evenDay = m_zone.offsetFromUtc(start) == m_zone.offsetFromUtc(end.addMSecs(-1));
        m_firstHour = m_calendar.hour(start);
    } else {
        m_dayFromMs = m_dayToMs = 0;
    }
    return true;
}
