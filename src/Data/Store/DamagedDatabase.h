#pragma once

#include "Data/Store/StoreError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

/// What can be done to a database file SQLite finds damaged, and how it is kept: a damaged file is
/// never deleted (what is in it may still be recovered by hand) and never changed once it holds
/// something a mend could not carry over. HistoryOpen puts these steps together.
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

/// Rows that an index of `db` still lists but whose table no longer holds them: the table lost
/// them (an index is written from its table, never the other way round). An index too broken to
/// be read tells nothing and counts none.
struct Lost
{
    qint64 dictations = 0;
    qint64 dictionaryEntries = 0;
    qint64 appRules = 0;
    bool any() const { return dictations > 0 || dictionaryEntries > 0 || appRules > 0; }
};
Lost lostRows(SQLite::Database &db);

/// What SQLite's whole check of `db` finds wrong (every page of every table and index, each index
/// against its table), one problem a line: none when it is whole. The lines that only head a
/// database's problems are left out. Reads the whole file. Throws SQLite::Exception when the check
/// itself cannot read it.
QStringList problems(SQLite::Database &db);

/// "1 problem: Page 7 is never used", "3 problems, the first: …", for the log.
QString describeProblems(const QStringList &problems);

/// Makes the indexes of `db` again from its rows in place: the search index is rebuilt and every
/// other index made anew, then the file is checked as check() does and whole (problems()), all in
/// one transaction. Throws SQLite::Exception, leaving the file as it was, when that cannot be done
/// (an index's pages too broken to be cleared, the search index's own records unreadable, two rows
/// under one key that a broken unique index let in) or leaves it still not whole (pages no table
/// uses, which no index holds). Returns what was made again, for the log ("the search index and 5
/// indexes").
QString mend(SQLite::Database &db, bool searchIndexed);

/// Copies every row of the history in `damagedFile` into `db`, a new database of the current
/// schema whose indexes are made as the rows arrive, in one transaction. Rows of an older schema
/// take this version's defaults for the columns they lack; of two rows under one key (a broken
/// unique index let the second in) the first is kept. `damagedFile` is only read, its log left
/// beside it unplayed. Returns how many rows were left out as such second ones. Throws
/// SQLite::Exception, `db` then as it was.
qint64 copyRows(SQLite::Database &db, const QString &damagedFile);

/// Whether `error` says two rows hold one key.
bool isDuplicate(const StoreError &error);

// Keeping a damaged file. At every instant a file is under the database's name: the kept name is
// a second name of the same file, and another file takes the database's name in one rename.

/// The files kept beside `databaseFile` ("<name>.damaged-<UTC time>"), oldest first. A link under
/// such a name is none: it leads to the history itself, or to whatever else was put there.
QStringList keptFiles(const QString &databaseFile);

/// The name to keep `databaseFile` under: the kept name it already has (a keep cut short), else
/// "<name>.damaged-<UTC time of `at`>", with "-2", "-3"… after it where that is taken.
QString keptName(const QString &databaseFile, const QDateTime &at);

/// The kept name that is the same file as `databaseFile`, or an empty string.
QString keptNameOf(const QString &databaseFile);

/// Gives `databaseFile` and its side files (write-ahead log, shared memory, rollback journal) the
/// name `kept` as well (with SQLite's suffixes after it, so the kept file opens with its log),
/// on disk; a copy where the file system has no second names. Names already there for the same
/// file are left. False, with errno set and nothing new left, when it cannot.
bool linkAside(const QString &databaseFile, const QString &kept);

/// For a keep that a death cut short, where `databaseFile` is still the file kept as `kept`: gives
/// `databaseFile` back, as second names, the log that `kept` has and it lacks, so that the history
/// reads as it was; drops the shared memory it shares with `kept`, which a read would write to.
/// The rollback journal is not given back: a read would play it into the file both names share.
/// False, with errno set, when it cannot.
bool giveBackSides(const QString &databaseFile, const QString &kept);

/// Takes back the names linkAside() gave, where they are still the same files as
/// `databaseFile`'s: for a keep that goes no further.
void unlinkAside(const QString &databaseFile, const QString &kept);

/// Puts `replacement`, a whole database without side files, in `databaseFile`'s place: the side
/// files there go first (a log left beside another database would be played into it), then one
/// rename, each on disk before the next. False, with errno set, when it cannot; the side files
/// may then be gone, their content still under the kept name.
bool replace(const QString &databaseFile, const QString &replacement);

/// Removes `file` and its side files, for files that are never more than a step's scratch.
void removeWithSides(const QString &file);

// Damage that a read or a whole check of an open store found: the next launch mends the file.

/// Remembers that `databaseFile`, as it is now, was found damaged.
void noteDamageFound(const QString &databaseFile);
/// Whether damage was found in `databaseFile` as it is now. A note about another file at that
/// path (a restore replaced it) is removed.
bool damageFound(const QString &databaseFile);
void clearDamageFound(const QString &databaseFile);

/// Tells this file from another at the same path later (a restore, a move): the path with the
/// file's device and inode.
QString fileIdentity(const QString &file);

} // namespace DamagedDatabase
