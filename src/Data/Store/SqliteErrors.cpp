#include "Data/Store/SqliteErrors.h"

#include <SQLiteCpp/Exception.h>

namespace SqliteErrors {

StoreError toStoreError(const SQLite::Exception &e)
{
    const int code = e.getExtendedErrorCode() != -1 ? e.getExtendedErrorCode() : e.getErrorCode();
    return StoreError(StoreError::Kind::database,
                      QStringLiteral("SQLite error %1: %2").arg(code).arg(QString::fromUtf8(e.what())), code);
}

} // namespace SqliteErrors
