/*
 * Turns SQLite failures, thrown by SQLiteCpp or left on a raw connection handle, into a
 * database-kind StoreError with result code, message and, where a handle is given, the system
 * error.
 */
#include "Data/Store/SqliteErrors.h"

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

namespace SqliteErrors {

namespace {

StoreError databaseError(int code, const char *message, int systemError = 0)
{
    return StoreError(StoreError::Kind::database,
                      QStringLiteral("SQLite error %1: %2").arg(code).arg(QString::fromUtf8(message)), code,
                      systemError);
}

int codeOf(const SQLite::Exception &e)
{
    // SQLiteCpp reports -1 when it has no extended code, so the primary result code is used
    // instead.
    return e.getExtendedErrorCode() != -1 ? e.getExtendedErrorCode() : e.getErrorCode();
}

} // namespace

StoreError toStoreError(const SQLite::Exception &e)
{
    return databaseError(codeOf(e), e.what());
}

StoreError toStoreError(const SQLite::Exception &e, sqlite3 *db)
{
    return databaseError(codeOf(e), e.what(), db ? sqlite3_system_errno(db) : 0);
}

StoreError toStoreError(sqlite3 *db)
{
    return databaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db), sqlite3_system_errno(db));
}

} // namespace SqliteErrors
