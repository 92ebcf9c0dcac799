/*
 * Reads the topics page's few columns on a read connection, one prepared statement per call, and
 * decodes SQLite's raw UTF-8 bytes and stored date text itself. Each read goes through
 * readOrEmpty, which turns a closed store or a failed query into an empty result.
 */
#include "Data/Store/TopicRows.h"

#include "Data/Records/StoredDate.h"
#include "Data/Store/SessionStore.h"

#include <QHash>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace TopicRows {

namespace {

QByteArrayView bytes(const SQLite::Column &column)
{
    // The view points into SQLite's own buffer, valid only until the statement steps or resets, so
    // every caller copies it before the next step.
    return QByteArrayView(static_cast<const char *>(column.getBlob()), column.getBytes());
}

/// Runs `fn` on a read connection of the store's, beside its writes; a closed store or a failed
/// query leaves `out` empty.
template <typename Out, typename Fn>
Out readOrEmpty(SessionStore &store, Fn &&fn)
{
    Out out;
    // A false return throws away rows already appended, so a query that fails midway gives nothing
    // rather than a partial list.
    if (!store.withReadConnection([&](SQLite::Database &db) { fn(db, out); }))
        out = Out{};
    return out;
}

} // namespace

QList<Row> tagged(SessionStore &store, const std::optional<QDateTime> &from)
{
    return readOrEmpty<QList<Row>>(store, [&](SQLite::Database &db, QList<Row> &out) {
        std::string query = "SELECT topic, wordCount, createdAt, rowid FROM sessions WHERE topic IS NOT NULL";
        if (from)
            query += " AND createdAt >= ?";
        SQLite::Statement q(db, query);
        if (from)
            q.bind(1, StoredDate::toText(*from).toStdString());
        // A history holds few topics on many rows: each name is made once and shared.
        QHash<QByteArray, QString> names;
        while (q.executeStep()) {
            const QByteArrayView topic = bytes(q.getColumn(0));
            // fromRawData wraps the column bytes without copying, just for the lookup; a new name
            // stores its own copy of the key through toByteArray.
            auto name = names.constFind(QByteArray::fromRawData(topic.data(), topic.size()));
            if (name == names.constEnd())
                name = names.insert(topic.toByteArray(), QString::fromUtf8(topic));
            out.append(Row{*name, q.getColumn(1).getInt64(), StoredDate::fromText(bytes(q.getColumn(2))),
                           q.getColumn(3).getInt64()});
        }
    });
}

QStringList allTopics(SessionStore &store)
{
    return readOrEmpty<QStringList>(store, [](SQLite::Database &db, QStringList &out) {
        SQLite::Statement q(db, "SELECT DISTINCT topic FROM sessions WHERE topic IS NOT NULL");
        while (q.executeStep())
            out.append(QString::fromUtf8(bytes(q.getColumn(0))));
    });
}

QStringList cleanedTexts(SessionStore &store, const QList<qint64> &rowIds)
{
    return readOrEmpty<QStringList>(store, [&](SQLite::Database &db, QStringList &out) {
        SQLite::Statement q(db, "SELECT cleanedText FROM sessions WHERE rowid = ?");
        for (const qint64 id : rowIds) {
            q.bind(1, static_cast<int64_t>(id));
            if (q.executeStep())
                out.append(QString::fromUtf8(bytes(q.getColumn(0))));
            // Resetting lets the one prepared statement be bound again for the next id; an id with
            // no row adds nothing, so the result can be shorter than rowIds and out of step with
            // it.
            q.reset();
        }
    });
}

} // namespace TopicRows
