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

/// Reads every row of every table of `db` whole, without an index, as a copy of the history
/// would; the search index's own tables are no rows. Throws SQLite::Exception when a row cannot
/// be read: the history itself is damaged. Reads the whole history: for a damaged file only.
void readHistory(SQLite::Database &db);

/// Makes the indexes of `db` again from its rows in place: the search index is rebuilt and every
/// other index made anew, then the file is checked as check() does, all in one transaction.
/// Throws SQLite::Exception, leaving the file as it was, when that cannot be done (an index's
/// pages too broken to be cleared, the search index's own records unreadable). Returns what was
/// made again, for the log ("the search index and 5 indexes").
QString mend(SQLite::Database &db, bool searchIndexed);

/// Copies every row of the history in `damagedFile` into `db`, a new database of the current
/// schema whose indexes are made as the rows arrive, in one transaction. Rows of an older schema
/// take this version's defaults for the columns they lack. `damagedFile` is only read, its log
/// left beside it unplayed. Throws SQLite::Exception, `db` then as it was.
void copyRows(SQLite::Database &db, const QString &damagedFile);

/// Moves `databaseFile` aside as "<name>.damaged-<UTC time>" in its folder, and its side files
/// (write-ahead log, shared memory, rollback journal) under the same name with SQLite's own
/// suffixes after it, so the kept file still opens with its log. Nothing is overwritten. The side
/// files go first: a log left beside a new database would be played into it. Returns the kept
/// path, or an empty string when something could not be moved (what was moved is put back).
QString keepAside(const QString &databaseFile, const QDateTime &at);

/// Moves `recordingsFolder` aside under the mark of the history kept as `kept` ("Recordings" +
/// ".damaged-<UTC time>" beside it): its files belong to the kept history, and beside a new,
/// empty one they would all look orphaned and be removed at launch. A folder that cannot move (a
/// mount point, say) stays where it is, marked as holding the kept history's recordings (see
/// historyHoldingRecordings). Returns where the recordings are now, empty when there is no
/// folder; `moved` tells which.
QString keepRecordingsAside(const QString &recordingsFolder, const QString &kept, bool &moved);

/// The history kept aside beside `databaseFile` whose recordings `recordingsFolder` still holds,
/// or an empty string. A mark whose kept history is gone (the user removed it) is removed too:
/// the recordings are then only what they look like.
QString historyHoldingRecordings(const QString &recordingsFolder, const QString &databaseFile);

/// Undoes keepAside(): moves `kept` and its side files back to `databaseFile`, where nothing is.
/// False when the file could not go back.
bool putBack(const QString &kept, const QString &databaseFile);

/// Creates an empty `databaseFile` for the user alone; false when it cannot or one is there.
bool createEmpty(const QString &databaseFile);

} // namespace DamagedDatabase
