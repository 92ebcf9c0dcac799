#pragma once

#include "Data/Records/AppRule.h"
#include "Data/Records/DictationSession.h"
#include "Data/Records/DictionaryTerm.h"

#include <QByteArrayView>

#include <optional>

namespace SQLite {
class Statement;
}
struct sqlite3_stmt;

/// Maps the three records onto their rows: each field to the column of the same name, in
/// declaration order. Dates are stored as StoredDate text, booleans as 0 and 1, absent values as NULL.
namespace RecordRows {

/// Column lists in field order, for SELECT and INSERT.
extern const char *const sessionColumns;
extern const char *const termColumns;
extern const char *const ruleColumns;

/// Bind every field, in order, to parameters first .. first + fieldCount - 1. Throw StoreError for
/// a non-optional date that is not a valid date (it could never be read back).
void bind(SQLite::Statement &q, int first, const DictationSession &s);
void bind(SQLite::Statement &q, int first, const DictionaryTerm &t);
void bind(SQLite::Statement &q, int first, const AppRule &r);

/// Read the current row of a SELECT of the matching column list. Throw StoreError when a
/// non-optional column is NULL or a date is not in the stored form: there are no defaults on read.
DictationSession readSession(SQLite::Statement &q);

/// The columns of `sessions` that insights count with, for viewSession().
extern const char *const sessionFigureColumns;

/// The current row of a SELECT of `sessionFigureColumns`, checked as readSession() checks those
/// columns, without making the record: the texts are the database's UTF-8 bytes, valid until the
/// statement steps again. For reads over a whole history, where making every record would cost
/// more than the counting.
struct SessionRowView
{
    QDateTime createdAt;
    std::optional<QByteArrayView> appBundleId;
    std::optional<QByteArrayView> appName;
    QByteArrayView rawText;
    QByteArrayView cleanedText;
    double changeRatio = 0;
    qint64 durationMs = 0;
    qint64 wordCount = 0;
    double wordsPerMinute = 0;
    std::optional<QByteArrayView> topic;
};
SessionRowView viewSession(sqlite3_stmt *q);
DictionaryTerm readTerm(SQLite::Statement &q);
AppRule readRule(SQLite::Statement &q);

} // namespace RecordRows
