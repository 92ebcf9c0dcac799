#pragma once

#include <QStringList>

#include <string>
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
        /// A step the store can do without: when it fails, it is rolled back and logged, the open
        /// goes on without it, and the next open tries it again.
        bool optional = false;
    };

    /// Records the names of applied migrations, one row each.
    static constexpr const char *bookkeepingTable = "quillet_migrations";

    /// The step that builds the search index over `sessions` (a trigram full-text table kept in
    /// step by triggers). Until it is recorded, a search scans the table.
    static constexpr const char *searchIndexMigration = "v8-search-index";
    /// The trigger of that step that takes a deleted row out of the index. Emptying `sessions` row
    /// by row through it costs seconds for a long history; the store instead empties the index at
    /// once and runs the delete without it, making it again in the same transaction.
    static constexpr const char *searchDeleteTrigger = "sessions_search_delete";
    /// The statement that makes that trigger, as the step wrote it.
    static std::string searchDeleteTriggerSql();

    /// The migrations, in the order they are applied.
    static const std::vector<Migration> &migrations();

    /// Names recorded in `db`, in the order they were applied; empty for a database never migrated.
    /// Throws StoreError when the database cannot be read.
    static QStringList appliedNames(SQLite::Database &db);

    /// Throws StoreError::Kind::newerVersion when `db` records a migration this build does not know
    /// (a file from a newer Quillet, which this one must not change); StoreError when the names
    /// cannot be read.
    static void refuseNewer(SQLite::Database &db);

    /// Applies every migration not yet recorded, in order; a fresh database comes out with the whole
    /// schema. Throws StoreError when a required migration fails, and before writing anything when
    /// `db` records a migration this build does not know (a file from a newer Quillet, which must
    /// not be changed by an older one). An optional step that fails is logged and left out.
    static void migrate(SQLite::Database &db);

    /// Whether the search index step is recorded in `db` (false when that cannot be read).
    static bool hasSearchIndex(SQLite::Database &db);
};
