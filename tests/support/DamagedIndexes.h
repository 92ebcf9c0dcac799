#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

/// Histories whose indexes are damaged, as a bad block or a torn write leaves them, every row still
/// read. For the tests of the store's open and of the real program over such a file.
namespace DamagedIndexes {

enum class Damage {
    searchRecords,   ///< the search index's records overwritten: a search fails with error 267
    searchStructure, ///< the search index's own table of contents overwritten: it cannot open
    newestRowLost,   ///< the newest row gone from the table, its date index entry still there
    middleRowLost,   ///< the same for a row in the middle of the history, where no open looks
    brokenIndexPage, ///< a page of the date index overwritten, so SQLite cannot even clear it
    duplicateRow,    ///< a second row under the id of another, which a broken unique index let in
    pageNeverUsed,   ///< a page that no table or index uses (the whole check: "Page N is never used")
};

/// A closed history of `count` dictations at `file`, each saying "harbour" and its number, one
/// minute apart, written in one transaction.
void writeHistory(const QString &file, int count);

/// Damages the closed history at `file` so. A lost row takes one from the rows the history held;
/// a duplicate adds one.
void damage(const QString &file, Damage damage);

/// The ids of the history at `file`, oldest first.
QStringList ids(const QString &file);

/// A recording in `folder` for each of `ids`, last changed `age` seconds ago.
void writeRecordings(const QString &folder, const QStringList &ids, qint64 age);

} // namespace DamagedIndexes
