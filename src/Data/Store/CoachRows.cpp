#include "Data/Store/CoachRows.h"

#include "Data/Records/StoredDate.h"
#include "Data/Store/FigurePipeline.h"
#include "Data/Store/RawStatement.h"
#include "Data/Store/RecordRows.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/StoreError.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace CoachRows {

namespace {

struct Window
{
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
};

std::string windowQuery(const char *columns, const Window &window, bool ordered)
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
void bindWindow(RawStatement &statement, const Window &window)
{
    int index = 1;
    for (const std::optional<QDateTime> &bound : {window.from, window.to}) {
        if (bound)
            statement.bind(index++, StoredDate::toText(*bound).toStdString());
    }
}

/// Puts the figures in date order, equal dates in the order read, as an ordered read gives them.
void sortByDate(QList<SessionFigures> &figures)
{
    const auto byDate = [](const SessionFigures &a, const SessionFigures &b) { return a.createdAt < b.createdAt; };
    if (!std::is_sorted(figures.cbegin(), figures.cend(), byDate))
        std::stable_sort(figures.begin(), figures.end(), byDate);
}

} // namespace

Rows read(SessionStore &store, const std::optional<QDateTime> &from, const std::optional<QDateTime> &to)
{
    const Window window{from, to};
    std::optional<FigurePipeline> pipeline;
    const bool read = store.withReadConnection([&](SQLite::Database &db) {
        RawStatement count(db, windowQuery("count(*)", window, false));
        bindWindow(count, window);
        const qsizetype expected = count.step() ? qsizetype(sqlite3_column_int64(count.handle(), 0)) : 0;
        pipeline.emplace(expected, FigurePipeline::Counting::figuresAndPatterns);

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
            pipeline->add(row, sqlite3_column_int64(st, cleanupColumn) != 0);
        }
    });
    if (!read)
        return {};
    Rows rows;
    rows.figures = pipeline->finish();
    rows.patterns = pipeline->patterns();
    sortByDate(rows.figures);
    return rows;
}

} // namespace CoachRows
