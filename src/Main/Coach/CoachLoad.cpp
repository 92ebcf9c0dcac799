#include "Main/Coach/CoachLoad.h"

#include "App/Base/FreedMemory.h"
#include "Data/Insights/Calendar.h"
#include "Data/Insights/FigurePipeline.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Records/StoredDate.h"
#include "Data/Store/RawStatement.h"
#include "Data/Store/RecordRows.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/StoreError.h"

#include <QFuture>
#include <QtConcurrent>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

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

/// The rows of a window, read once for both the figures and the speech patterns, oldest first.
struct WindowRows
{
    QList<SessionFigures> figures;
    /// Only what the speech patterns look at: the texts, whether cleanup ran, the word count.
    QList<DictationSession> texts;
};

std::string windowQuery(const char *columns, const CoachLoad::Window &window, bool ordered)
{
    std::string text = std::string("SELECT ") + columns + " FROM sessions";
    if (window.from && window.to)
        text += " WHERE createdAt >= ? AND createdAt < ?";
    else if (window.from)
        text += " WHERE createdAt >= ?";
    else if (window.to)
        text += " WHERE createdAt < ?";
    if (ordered)
        text += " ORDER BY createdAt ASC";
    return text;
}

/// Binds the window's bounds, lower first, to the query `windowQuery` made for it.
void bindWindow(RawStatement &statement, const CoachLoad::Window &window)
{
    int index = 1;
    for (const std::optional<QDateTime> &bound : {window.from, window.to}) {
        if (bound)
            statement.bind(index++, StoredDate::toText(*bound).toStdString());
    }
}

/// Puts both lists in date order, equal dates in the order read, as an ordered read gives them.
void sortByDate(WindowRows &rows)
{
    const auto byDate = [&](qsizetype a, qsizetype b) { return rows.texts[a].createdAt < rows.texts[b].createdAt; };
    std::vector<qsizetype> order(size_t(rows.texts.size()));
    std::iota(order.begin(), order.end(), 0);
    if (std::is_sorted(order.begin(), order.end(), byDate))
        return;
    std::stable_sort(order.begin(), order.end(), byDate);
    QList<SessionFigures> figures;
    QList<DictationSession> texts;
    figures.reserve(rows.figures.size());
    texts.reserve(rows.texts.size());
    for (const qsizetype i : order) {
        figures.append(std::move(rows.figures[i]));
        texts.append(std::move(rows.texts[i]));
    }
    rows.figures = std::move(figures);
    rows.texts = std::move(texts);
}

/// Reads the columns the coach uses, once: the figures are measured on the pool while the rows
/// are still being stepped through. Empty when the read fails.
WindowRows readWindow(SessionStore &store, const CoachLoad::Window &window)
{
    WindowRows rows;
    std::optional<FigurePipeline> pipeline;
    const bool read = store.withReadConnection([&](SQLite::Database &db) {
        RawStatement count(db, windowQuery("count(*)", window, false));
        bindWindow(count, window);
        const qsizetype expected = count.step() ? qsizetype(sqlite3_column_int64(count.handle(), 0)) : 0;
        pipeline.emplace(expected);
        rows.texts.reserve(expected);

        // Without a lower bound the window is most of the table: reading it in stored order and
        // sorting afterwards spares a search through the date index per row.
        const std::string columns = std::string(RecordRows::sessionFigureColumns) + ", cleanupApplied";
        const int cleanupColumn = 10;
        RawStatement q(db, windowQuery(columns.c_str(), window, window.from.has_value()));
        bindWindow(q, window);
        while (q.step()) {
            sqlite3_stmt *st = q.handle();
            const RecordRows::SessionRowView row = RecordRows::viewSession(st);
            if (sqlite3_column_type(st, cleanupColumn) == SQLITE_NULL)
                throw StoreError(StoreError::Kind::database,
                                 QStringLiteral("column cleanupApplied holds NULL where a value is required"));
            pipeline->add(row);
            DictationSession s;
            s.createdAt = row.createdAt;
            s.rawText = QString::fromUtf8(row.rawText);
            s.cleanedText = QString::fromUtf8(row.cleanedText);
            s.cleanupApplied = sqlite3_column_int64(st, cleanupColumn) != 0;
            s.wordCount = row.wordCount;
            rows.texts.append(std::move(s));
        }
    });
    if (!read)
        return {};
    rows.figures = pipeline->finish();
    sortByDate(rows);
    return rows;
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
    const WindowRows rows = readWindow(store, currentWindow(period, now, calendar));
    // The pattern report is the longest part with a long history; it runs beside the scoring.
    QFuture<SpeechPatterns> patterns = QtConcurrent::run([&rows] { return SpeechPatterns::build(rows.texts); });
    // All time compares the whole history with itself: measuring it once serves both sides.
    load.score =
        CommunicationScore::build(rows.figures, period == CoachPeriod::all ? rows.figures : previousFigures.result());
    load.sessions = load.score.sessions;
    load.progress = ProgressMetrics::groups(rows.figures, period, calendar);
    load.patterns = patterns.result();
    return load;
}
