#include "Data/Insights/Calendar.h"

Calendar Calendar::current()
{
    return Calendar(QTimeZone::systemTimeZone());
}

Calendar::Calendar(const QTimeZone &zone)
    : m_zone(zone.isValid() ? zone : QTimeZone::systemTimeZone())
{
}

QDateTime Calendar::local(const QDateTime &date) const
{
    return date.isValid() ? date.toTimeZone(m_zone) : QDateTime();
}

QDateTime Calendar::startOfHour(const QDateTime &date) const
{
    if (!date.isValid())
        return {};
    // Work on the instant rather than the wall clock: in the repeated hour of an autumn change the
    // wall clock alone cannot tell the two hours apart. Zone offsets are whole minutes, so taking
    // off the local minutes and seconds lands on the local hour boundary (also in +5:30 zones).
    const QDateTime here = local(date);
    const QTime t = here.time();
    return here.addMSecs(-(qint64(t.minute()) * 60000 + qint64(t.second()) * 1000 + t.msec()));
}

QDateTime Calendar::startOfDay(const QDateTime &date) const
{
    if (!date.isValid())
        return {};
    const QDateTime start = local(date).date().startOfDay(m_zone);
    return start.isValid() ? start : QDateTime();
}

QDateTime Calendar::startOfMonth(const QDateTime &date) const
{
    if (!date.isValid())
        return {};
    const QDate d = local(date).date();
    const QDateTime start = QDate(d.year(), d.month(), 1).startOfDay(m_zone);
    return start.isValid() ? start : QDateTime();
}

QDateTime Calendar::startOfYear(const QDateTime &date) const
{
    if (!date.isValid())
        return {};
    const QDateTime start = QDate(local(date).date().year(), 1, 1).startOfDay(m_zone);
    return start.isValid() ? start : QDateTime();
}

QDateTime Calendar::addHours(const QDateTime &date, int hours) const
{
    if (!date.isValid())
        return {};
    const QDateTime moved = local(date).addSecs(qint64(hours) * 3600);
    return moved.isValid() ? moved : QDateTime();
}

QDateTime Calendar::addDays(const QDateTime &date, int days) const
{
    if (!date.isValid())
        return {};
    const QDateTime here = local(date);
    return wallClock(here.date().addDays(days), here.time());
}

QDateTime Calendar::addMonths(const QDateTime &date, int months) const
{
    if (!date.isValid())
        return {};
    const QDateTime here = local(date);
    return wallClock(here.date().addMonths(months), here.time());
}

QDateTime Calendar::addYears(const QDateTime &date, int years) const
{
    if (!date.isValid())
        return {};
    const QDateTime here = local(date);
    return wallClock(here.date().addYears(years), here.time());
}

int Calendar::hour(const QDateTime &date) const
{
    return local(date).time().hour();
}

QDateTime Calendar::wallClock(const QDate &day, const QTime &time) const
{
    if (!day.isValid())
        return {};
    QDateTime result(day, time, m_zone);
    if (!result.isValid()) {
        // The wall-clock time falls in a spring-forward gap: take the first instant after it.
        const QDateTime startOfDay = day.startOfDay(m_zone);
        if (!startOfDay.isValid())
            return {};
        result = startOfDay;
        while (result.isValid() && result.date() == day && result.time() < time)
            result = result.addSecs(60);
    }
    return result.isValid() ? result : QDateTime();
}
