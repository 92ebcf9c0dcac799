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
#include <numeric>
#include <string>
#include <vector>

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

/// Puts both lists in date order, equal dates in the order read, as an ordered read gives them.
void sortByDate(Rows &rows)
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

} // namespace

Rows read(SessionStore &store, const std::optional<QDateTime> &from, const std::optional<QDateTime> &to)
{
    const Window window{from, to};
    Rows rows;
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

} // namespace CoachRows
