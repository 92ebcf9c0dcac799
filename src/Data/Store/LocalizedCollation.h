#pragma once

struct sqlite3;

/// The collation lists of names are ordered by: the user's locale, letter case ignored, accents
/// kept (ICU secondary strength). Registered on a connection so ORDER BY clauses can name it.
namespace LocalizedCollation {

/// The name SQL uses: `ORDER BY appName COLLATE localizedCaseInsensitive`.
inline constexpr const char *name = "localizedCaseInsensitive";

/// Registers the collation on `db`; false when ICU or SQLite refuse.
bool install(sqlite3 *db);

} // namespace LocalizedCollation
