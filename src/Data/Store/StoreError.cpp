/*
 * Builds the error and gives std::runtime_error the same description, so what() and description()
 * read alike.
 */
#include "Data/Store/StoreError.h"

StoreError::StoreError(Kind kind, const QString &description, int resultCode, int systemError)
    : std::runtime_error(description.toStdString())
    , m_kind(kind)
    , m_description(description)
    , m_resultCode(resultCode)
    , m_systemError(systemError)
{
}
