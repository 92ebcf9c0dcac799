#pragma once

#include <QString>

/// Decides whether a database taken from a backup may replace the user's. Opening is not enough:
/// a file can record every migration and still lack a table or a column, carry a trigger that
/// deletes the history on the next dictation, or hold rows the store cannot read back.
namespace RestoredDatabaseCheck {

enum class Verdict {
    ok,           ///< brought up to date and fit to install
    notUsable,    ///< damaged, of the wrong shape, or holding rows the store cannot read
    newerVersion, ///< records a migration this build does not know
};

struct Outcome
{
    Verdict verdict = Verdict::ok;
    QString reason; ///< why it was refused, for the log
};

/// Checks the database file at `file`, applies the migrations it lacks and leaves it as one file
/// that stands alone (no write-ahead log beside it). Refuses it unless it passes SQLite's
/// integrity check, holds every table and column the migrations make (extra columns are fine when
/// an insert can leave them out), holds exactly the triggers, views and indexes the migrations
/// make, takes a row of each kind through the store's own writer and reader, and every stored row
/// reads back through the store's reader. A refused file may have been changed; it is staging
/// only. Callable from any thread.
Outcome prepare(const QString &file);

} // namespace RestoredDatabaseCheck
