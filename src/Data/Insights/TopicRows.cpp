/*
 * Runs the topic page's three reads as SQL queries on the sessions table through the store's
 * connection and turns each row into Qt values. Each read goes through readOrEmpty, so any
 * std::exception gives a default-constructed result instead of an error. Dates cross the boundary
 * as StoredDate text, both in the bound lower limit and in the createdAt column read back.
 */
#include "Data/Insights/TopicRows.h"

#include "Data/Records/StoredDate.h"
#include "Data/Store/SessionStore.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace TopicRows {

namespace {

QString text(const SQLite::Column &column)
{
    // Decodes the raw bytes with their explicit length as UTF-8, so no terminating nul is needed.
    return QString::fromUtf8(static_cast<const char *>(column.getBlob()), column.getBytes());
}

/// Runs `fn` on the store's connection; a closed store or a failed query leaves `out` empty.
template <typename Out, typename Fn>
Out readOrEmpty(SessionStore &store, Fn &&fn)
{
    Out out;
    try {
        store.withConnection([&](SQLite::Database &db) { fn(db, out); });
    } catch (const std::exception &) {
        // The reset matters because `fn` appends as it steps: a query that fails after some rows
        // would otherwise return a partial list.
        out = Out{};
    }
    return out;
}

} // namespace

QList<Row> tagged(SessionStore &store, const std::optional<QDateTime> &from)
{
    return readOrEmpty<QList<Row>>(store, [&](SQLite::Database &db, QList<Row> &out) {
        // The lower bound is added only when `from` is set, so parameter 1 exists only in that
        // case.
        std::string query = "SELECT topic, wordCount, createdAt FROM sessions WHERE topic IS NOT NULL";
        if (from)
            query += " AND createdAt >= ?";
        query += " ORDER BY createdAt ASC";
        SQLite::Statement q(db, query);
        if (from)
            q.bind(1, StoredDate::toText(*from).toStdString());
        while (q.executeStep()) {
            const SQLite::Column date = q.getColumn(2);
            const QDateTime createdAt =
                StoredDate::fromText(QByteArrayView(static_cast<const char *>(date.getBlob()), date.getBytes()));
            out.append(Row{text(q.getColumn(0)), q.getColumn(1).getInt64(), createdAt});
        }
    });
}

QStringList allTopics(SessionStore &store)
{
    return readOrEmpty<QStringList>(store, [](SQLite::Database &db, QStringList &out) {
        // DISTINCT with no ORDER BY, so the order is whatever SQLite returns.
        SQLite::Statement q(db, "SELECT DISTINCT topic FROM sessions WHERE topic IS NOT NULL");
        while (q.executeStep())
            out.append(text(q.getColumn(0)));
    });
}

QStringList cleanedTexts(SessionStore &store, const QString &topic, const std::optional<QDateTime> &from)
{
    return readOrEmpty<QStringList>(store, [&](SQLite::Database &db, QStringList &out) {
        std::string query = "SELECT cleanedText FROM sessions WHERE topic = ?";
        if (from)
            query += " AND createdAt >= ?";
        query += " ORDER BY createdAt ASC";
        SQLite::Statement q(db, query);
        // The topic takes parameter 1 here, so the date bound moves to index 2, unlike in
        // tagged().
        q.bind(1, topic.toStdString());
        if (from)
            q.bind(2, StoredDate::toText(*from).toStdString());
        while (q.executeStep())
            out.append(text(q.getColumn(0)));
    });
}

} // namespace TopicRows
