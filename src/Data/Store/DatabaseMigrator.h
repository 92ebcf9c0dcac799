#pragma once

#include <QStringList>

#include <vector>

namespace SQLite {
class Database;
}

/// The schema as named, ordered steps. Each step runs in a transaction of its own together with the
/// row that records its name in the bookkeeping table, so a failed step leaves the earlier ones
/// applied and the next open resumes with it.
class DatabaseMigrator
{
public:
    struct Migration
    {
        const char *name;
        const char *sql;
    };

    /// Records the names of applied migrations, one row each.
    static constexpr const char *bookkeepingTable = "quillet_migrations";

    /// The seven migrations, in the order they are applied.
    static const std::vector<Migration> &migrations();

    /// Names recorded in `db`, in the order they were applied; empty for a database never migrated.
    /// Throws StoreError when the database cannot be read.
    static QStringList appliedNames(SQLite::Database &db);

    /// Applies every migration not yet recorded, in order. Throws StoreError when a migration fails,
    /// and before writing anything when `db` records a migration this build does not know (a file
    /// from a newer Quillet, which must not be changed by an older one).
    static void migrate(SQLite::Database &db);
};
