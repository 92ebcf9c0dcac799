#pragma once

#include "Data/AppRule.h"
#include "Data/DictationSession.h"
#include "Data/DictionaryTerm.h"

namespace SQLite {
class Statement;
}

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
DictionaryTerm readTerm(SQLite::Statement &q);
AppRule readRule(SQLite::Statement &q);

} // namespace RecordRows
