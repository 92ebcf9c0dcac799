#pragma once

#include "Data/Store/StoreError.h"

namespace SQLite {
class Exception;
}
struct sqlite3;

namespace SqliteErrors {

/// The store's error for a failure of SQLite, keeping its extended result code and message.
StoreError toStoreError(const SQLite::Exception &e);
/// The same, with the system's error behind it, as the connection `db` that failed reports it.
StoreError toStoreError(const SQLite::Exception &e, sqlite3 *db);
/// The same for the latest failure on a connection's handle.
StoreError toStoreError(sqlite3 *db);

} // namespace SqliteErrors
