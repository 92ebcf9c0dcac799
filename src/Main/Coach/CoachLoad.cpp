#include "Main/Coach/CoachLoad.h"

#include "Data/Insights/Calendar.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Store/SessionStore.h"

#include <QFuture>
#include <QtConcurrent>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#if defined(__GLIBC__)
    // A long history was read whole and let go of: hand the freed heap back to the system, or the
    // process keeps hundreds of megabytes it no longer uses until the next large read.
    malloc_trim(0);
#endif
    return load;
}

CoachLoad CoachLoad::read(SessionStore &store, CoachPeriod period, const QDateTime &now, const Calendar &calendar)
{
    CoachLoad load;
    load.period = period;
    const Window current = currentWindow(period, now, calendar);
    const QList<DictationSession> sessions = store.fetchSessions(current.from, current.to);
    // The pattern report is the longest part with a long history; it runs beside the scoring.
    QFuture<SpeechPatterns> patterns = QtConcurrent::run([&sessions] { return SpeechPatterns::build(sessions); });
    const QList<SessionFigures> figures = SessionFigures::measure(sessions);
    if (period == CoachPeriod::all) {
        // All time compares the whole history with itself: measuring it once serves both sides.
        load.score = CommunicationScore::build(figures, figures);
    } else {
        const Window previous = previousWindow(period, now, calendar);
        load.score = CommunicationScore::build(figures, store.fetchFigures(previous.from, previous.to));
    }
    load.sessions = load.score.sessions;
    load.progress = ProgressMetrics::groups(figures, period, calendar);
    load.patterns = patterns.result();
    return load;
}
