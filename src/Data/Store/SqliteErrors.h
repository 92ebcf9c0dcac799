#pragma once

#include "Data/Store/StoreError.h"

namespace SQLite {
class Exception;
}

namespace SqliteErrors {

/// The store's error for a failure of SQLite, keeping its extended result code and message.
StoreError toStoreError(const SQLite::Exception &e);

} // namespace SqliteErrors
