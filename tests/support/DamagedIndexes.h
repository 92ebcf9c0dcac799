#pragma once

#include <QString>

/// Histories whose indexes alone are damaged, as a bad block or a torn write leaves them: every
/// row still reads. For the tests of the store's open and of the real program over such a file.
namespace DamagedIndexes {

enum class Damage {
    searchRecords,   ///< the search index's records overwritten: a search fails with error 267
    searchStructure, ///< the search index's own table of contents overwritten: it cannot open
    entryWithoutRow, ///< the date index still lists a row that was deleted behind its back
    brokenIndexPage, ///< a page of the date index overwritten, so SQLite cannot even clear it
};

/// A closed history of `count` dictations at `file`, each saying "harbour" and its number.
void writeHistory(const QString &file, int count);

/// Damages the closed history at `file` so. entryWithoutRow deletes the newest row: the history
/// then holds one row fewer than before, which is what the mended file must hold.
void damage(const QString &file, Damage damage);

} // namespace DamagedIndexes
