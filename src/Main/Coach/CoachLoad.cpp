#include "Main/Coach/CoachLoad.h"

#include "App/Base/FreedMemory.h"
#include "Data/Insights/Calendar.h"
#include "Data/Store/CoachRows.h"
#include "Data/Store/SessionStore.h"

#include <QFuture>
#include <QtConcurrent>

namespace {

std::optional<int> windowDays(CoachPeriod period)
{
    switch (period) {
    case CoachPeriod::week: return 7;
    case CoachPeriod::month: return 30;
    case CoachPeriod::quarter: return 90;
    case CoachPeriod::all: return std::nullopt;
    }
    return std::nullopt;
}

/// An invalid date (outside the calendar) leaves the bound open.
std::optional<QDateTime> bound(const QDateTime &date)
{
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

} // namespace

CoachLoad::Window CoachLoad::currentWindow(CoachPeriod period, const QDateTime &now, const Calendar &calendar)
{
    const std::optional<int> days = windowDays(period);
    if (!days)
        return {};
    return {bound(calendar.addDays(now, -*days)), std::nullopt};
}

CoachLoad::Window CoachLoad::previousWindow(CoachPeriod period, const QDateTime &now, const Calendar &calendar)
{
    const std::optional<int> days = windowDays(period);
    if (!days)
        return {};
    return {bound(calendar.addDays(now, -2 * *days)), bound(calendar.addDays(now, -*days))};
}

CoachLoad CoachLoad::run(SessionStore &store, CoachPeriod period, const QDateTime &now, const Calendar &calendar)
{
    CoachLoad load = read(store, period, now, calendar);
    // A long history was read whole and let go of; the coach's load is long enough that the
    // release adds little to it, and the page should not stand on hundreds of spare megabytes.
    FreedMemory::releaseNow();
    return load;
}

CoachLoad CoachLoad::read(SessionStore &store, CoachPeriod period, const QDateTime &now, const Calendar &calendar)
{
    CoachLoad load;
    load.period = period;
    // The previous window holds other rows: it is read and measured beside the current one.
    QFuture<QList<SessionFigures>> previousFigures;
    if (period != CoachPeriod::all) {
        const Window previous = previousWindow(period, now, calendar);
        previousFigures =
            QtConcurrent::run([&store, previous] { return store.fetchFigures(previous.from, previous.to); });
    }
    const Window current = currentWindow(period, now, calendar);
    CoachRows::Rows rows = CoachRows::read(store, current.from, current.to);
    // All time compares the whole history with itself: measuring it once serves both sides.
    load.score =
        CommunicationScore::build(rows.figures, period == CoachPeriod::all ? rows.figures : previousFigures.result());
    load.sessions = load.score.sessions;
    load.progress = ProgressMetrics::groups(rows.figures, period, calendar);
    load.patterns = std::move(rows.patterns);
    return load;
}
