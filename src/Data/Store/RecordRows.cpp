/*
 * Moves dictation sessions, dictionary terms and app rules between records and SQLite rows. bind()
 * fills each record's fields into consecutive parameters in the order the column-list strings name
 * them. readSession(), readTerm() and readRule() read a row by those same positions, and the
 * private readers throw StoreError instead of giving a default for a NULL or an unreadable date.
 * viewSession() reads the figure columns straight from the statement handle without copying the
 * text, so a column list, its bind() and its reader must change together, at the same position.
 */
#include "Data/Store/RecordRows.h"

#include "Data/Records/StoredDate.h"
#include "Data/Store/StoreError.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

namespace RecordRows {

// Index 0 here is id and index 16 is starred, the positions bind() and readSession() use; a new
// column must go in at the same place in all three.
const char *const sessionColumns =
    "id, createdAt, appBundleId, appName, windowTitle, rawText, cleanedText, cleanupApplied, changeRatio, "
    "durationMs, wordCount, wordsPerMinute, language, insertionSucceeded, engine, topic, starred";
// viewSession() reads these by position (0 createdAt through 9 topic); its required-column set {0,
// 3, 4, 5, 6, 7, 8} refers to this order, so 3 is rawText and 8 is wordsPerMinute.
const char *const sessionFigureColumns =
    "createdAt, appBundleId, appName, rawText, cleanedText, changeRatio, durationMs, wordCount, wordsPerMinute, topic";
const char *const termColumns = "id, term, replacement, createdAt, source, useCount, lastUsedAt";
const char *const ruleColumns = "id, bundleId, appName, cleanupOverride, languageOverride, createdAt, styleOverride";

namespace {

// Binds with SQLITE_TRANSIENT and an explicit length, so the text may hold any character.
void bindText(SQLite::Statement &q, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    q.bind(index, std::string(utf8.constData(), size_t(utf8.size())));
}

void bindText(SQLite::Statement &q, int index, const std::optional<QString> &text)
{
    // An absent value binds NULL through the value-less bind(), which optionalText() later reads
    // back as nullopt.
    if (text)
        bindText(q, index, *text);
    else
        q.bind(index);
}

void bindDate(SQLite::Statement &q, int index, const QDateTime &date)
{
    // Thrown before anything is bound, because date() on read would reject the text an invalid
    // date becomes.
    if (!date.isValid())
        throw StoreError(StoreError::Kind::database, QStringLiteral("a date to be stored is not a valid date"));
    bindText(q, index, StoredDate::toText(date));
}

void bindDate(SQLite::Statement &q, int index, const std::optional<QDateTime> &date)
{
    if (date)
        bindDate(q, index, *date);
    else
        q.bind(index);
}

void bindBool(SQLite::Statement &q, int index, bool value)
{
    // Reading treats any non-zero integer as true, so a stored 2 would come back as true, not
    // fail.
    q.bind(index, value ? 1 : 0);
}

void bindBool(SQLite::Statement &q, int index, std::optional<bool> value)
{
    if (value)
        bindBool(q, index, *value);
    else
        q.bind(index);
}

[[noreturn]] void undecodable(const SQLite::Statement &q, int index, const char *what)
{
    throw StoreError(
        StoreError::Kind::database,
        QStringLiteral("column %1 holds %2").arg(QString::fromUtf8(q.getColumnName(index)), QLatin1String(what)));
}

void requireValue(const SQLite::Statement &q, int index)
{
    if (q.isColumnNull(index))
        undecodable(q, index, "NULL where a value is required");
}

std::optional<QString> optionalText(const SQLite::Statement &q, int index)
{
    if (q.isColumnNull(index))
        return std::nullopt;
    // getBytes() gives the length, so text holding a zero byte is read whole, as bindText() wrote
    // it.
    const SQLite::Column c = q.getColumn(index);
    const char *data = static_cast<const char *>(c.getText());
    return QString::fromUtf8(data, c.getBytes());
}

QString text(const SQLite::Statement &q, int index)
{
    requireValue(q, index);
    // requireValue() has already thrown on NULL, so optionalText() here always holds a value.
    return *optionalText(q, index);
}

std::optional<QDateTime> optionalDate(const SQLite::Statement &q, int index)
{
    const std::optional<QString> stored = optionalText(q, index);
    if (!stored)
        return std::nullopt;
    const QDateTime date = StoredDate::fromText(*stored);
    if (!date.isValid())
        undecodable(q, index, "text that is not a stored date");
    return date;
}

QDateTime date(const SQLite::Statement &q, int index)
{
    requireValue(q, index);
    // Same reasoning: NULL has thrown, and optionalDate() throws on text that is not a stored
    // date, so only a valid date reaches the dereference.
    return *optionalDate(q, index);
}

qint64 integer(const SQLite::Statement &q, int index)
{
    requireValue(q, index);
    return q.getColumn(index).getInt64();
}

double real(const SQLite::Statement &q, int index)
{
    requireValue(q, index);
    return q.getColumn(index).getDouble();
}

std::optional<bool> optionalBool(const SQLite::Statement &q, int index)
{
    if (q.isColumnNull(index))
        return std::nullopt;
    return q.getColumn(index).getInt64() != 0;
}

bool boolean(const SQLite::Statement &q, int index)
{
    requireValue(q, index);
    return *optionalBool(q, index);
}

} // namespace

void bind(SQLite::Statement &q, int first, const DictationSession &s)
{
    // i moves one place per field. For example, with first = 1, id goes to ?1 and starred to ?17,
    // which is 17 parameters, the count of sessionColumns.
    int i = first;
    bindText(q, i++, s.id);
    bindDate(q, i++, s.createdAt);
    bindText(q, i++, s.appBundleId);
    bindText(q, i++, s.appName);
    bindText(q, i++, s.windowTitle);
    bindText(q, i++, s.rawText);
    bindText(q, i++, s.cleanedText);
    bindBool(q, i++, s.cleanupApplied);
    q.bind(i++, s.changeRatio);
    q.bind(i++, static_cast<int64_t>(s.durationMs));
    q.bind(i++, static_cast<int64_t>(s.wordCount));
    q.bind(i++, s.wordsPerMinute);
    bindText(q, i++, s.language);
    bindBool(q, i++, s.insertionSucceeded);
    bindText(q, i++, s.engine);
    bindText(q, i++, s.topic);
    bindBool(q, i++, s.starred);
}

void bind(SQLite::Statement &q, int first, const DictionaryTerm &t)
{
    int i = first;
    bindText(q, i++, t.id);
    bindText(q, i++, t.term);
    bindText(q, i++, t.replacement);
    bindDate(q, i++, t.createdAt);
    bindText(q, i++, t.source);
    q.bind(i++, static_cast<int64_t>(t.useCount));
    bindDate(q, i++, t.lastUsedAt);
}

void bind(SQLite::Statement &q, int first, const AppRule &r)
{
    int i = first;
    bindText(q, i++, r.id);
    bindText(q, i++, r.bundleId);
    bindText(q, i++, r.appName);
    bindBool(q, i++, r.cleanupOverride);
    bindText(q, i++, r.languageOverride);
    bindDate(q, i++, r.createdAt);
    bindText(q, i++, r.styleOverride);
}

DictationSession readSession(SQLite::Statement &q)
{
    // Brace order is DictationSession's field order. Only appBundleId, appName, windowTitle and
    // topic may be NULL; every other column throws on NULL.
    return DictationSession{
        text(q, 0),  date(q, 1),     optionalText(q, 2), optionalText(q, 3),  optionalText(q, 4), text(q, 5),
        text(q, 6),  boolean(q, 7),  real(q, 8),         integer(q, 9),       integer(q, 10),     real(q, 11),
        text(q, 12), boolean(q, 13), text(q, 14),        optionalText(q, 15), boolean(q, 16),
    };
}

namespace {

// Straight to SQLite: one history read asks for a million columns, and the wrapper's checks and
// shared handles per column would cost more than the values.
std::optional<QByteArrayView> optionalBytes(sqlite3_stmt *st, int index)
{
    // sqlite3_column_text converts a numeric column to text, so a number where text is expected
    // still gives bytes rather than nullopt.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(st, index));
    if (!data)
        return std::nullopt; // NULL (or out of memory, which the next step reports)
    return QByteArrayView(data, sqlite3_column_bytes(st, index));
}

[[noreturn]] void undecodable(sqlite3_stmt *st, int index, const char *what)
{
    throw StoreError(StoreError::Kind::database,
                     QStringLiteral("column %1 holds %2")
                         .arg(QString::fromUtf8(sqlite3_column_name(st, index)), QLatin1String(what)));
}

} // namespace

SessionRowView viewSession(sqlite3_stmt *st)
{
    // These are createdAt, rawText, cleanedText, changeRatio, durationMs, wordCount and
    // wordsPerMinute, the columns readSession() reads with its non-optional readers. They are
    // checked before any value is taken, so a NULL throws rather than reading as zero.
    for (const int required : {0, 3, 4, 5, 6, 7, 8}) {
        if (sqlite3_column_type(st, required) == SQLITE_NULL)
            undecodable(st, required, "NULL where a value is required");
    }
    SessionRowView row;
    // Column 0 passed the NULL check above, so the dereference follows the same rule as date().
    row.createdAt = StoredDate::fromText(*optionalBytes(st, 0));
    if (!row.createdAt.isValid())
        undecodable(st, 0, "text that is not a stored date");
    row.appBundleId = optionalBytes(st, 1);
    row.appName = optionalBytes(st, 2);
    row.rawText = optionalBytes(st, 3).value_or(QByteArrayView());
    row.cleanedText = optionalBytes(st, 4).value_or(QByteArrayView());
    // The numeric columns are read with SQLite's own conversions; only NULL is rejected, not a
    // value of another type.
    row.changeRatio = sqlite3_column_double(st, 5);
    row.durationMs = sqlite3_column_int64(st, 6);
    row.wordCount = sqlite3_column_int64(st, 7);
    row.wordsPerMinute = sqlite3_column_double(st, 8);
    row.topic = optionalBytes(st, 9);
    return row;
}

DictionaryTerm readTerm(SQLite::Statement &q)
{
    // Positions follow termColumns. replacement and lastUsedAt are the only optional columns; a
    // NULL useCount throws.
    return DictionaryTerm{text(q, 0), text(q, 1),    optionalText(q, 2), date(q, 3),
                          text(q, 4), integer(q, 5), optionalDate(q, 6)};
}

AppRule readRule(SQLite::Statement &q)
{
    // Positions follow ruleColumns; cleanupOverride, languageOverride and styleOverride may be
    // NULL.
    return AppRule{text(q, 0),         text(q, 1), text(q, 2),        optionalBool(q, 3),
                   optionalText(q, 4), date(q, 5), optionalText(q, 6)};
}

} // namespace RecordRows
