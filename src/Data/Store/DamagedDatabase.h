#pragma once

#include "Data/Store/StoreError.h"

#include <QDateTime>
#include <QString>

namespace SQLite {
class Database;
}

/// A database file SQLite cannot use as a database any more, and how the store keeps it out of the
/// way: a damaged file is never deleted (the history in it may still be recovered by hand) and
/// never left where the next dictation would be lost on it.
namespace DamagedDatabase {

/// Whether `error` says the file itself is damaged: not a database at all, or a page or table
/// that is not what SQLite wrote. A lock, a busy file, a full disk, a permission or a file of a
/// newer Quillet pass with time or by themselves, and are no damage.
bool isDamage(const StoreError &error);

/// Throws SQLite::Exception when the schema's tables cannot take a row or the search index cannot
/// be read: one row is written into each table (through the search index's triggers) and rolled
/// back, and the index and both ends of the history are looked up. Reads a few pages per table,
/// however long the history is. `searchIndexed`: the search index is there to be checked.
void check(SQLite::Database &db, bool searchIndexed);

/// Moves `databaseFile` aside as "<name>.damaged-<UTC time>" in its folder, and its side files
/// (write-ahead log, shared memory, rollback journal) under the same name with SQLite's own
/// suffixes after it, so the kept file still opens with its log. Nothing is overwritten. The side
/// files go first: a log left beside a new database would be played into it. Returns the kept
/// path, or an empty string when something could not be moved (what was moved is put back).
QString keepAside(const QString &databaseFile, const QDateTime &at);

/// Creates an empty `databaseFile` for the user alone; false when it cannot or one is there.
bool createEmpty(const QString &databaseFile);

} // namespace DamagedDatabase
