#include "Data/Store/SqliteErrors.h"

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

namespace SqliteErrors {

namespace {

StoreError databaseError(int code, const char *message)
{
    return StoreError(StoreError::Kind::database,
                      QStringLiteral("SQLite error %1: %2").arg(code).arg(QString::fromUtf8(message)), code);
}

} // namespace

StoreError toStoreError(const SQLite::Exception &e)
{
    return databaseError(e.getExtendedErrorCode() != -1 ? e.getExtendedErrorCode() : e.getErrorCode(), e.what());
}

StoreError toStoreError(sqlite3 *db)
{
    return databaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

} // namespace SqliteErrors
