/*
 * Gives each backup error kind its user-facing text and stores it both as the std::runtime_error
 * message and as description(). Three kinds have fixed text, while notEnoughSpace and file pass
 * their detail through unchanged.
 */
#include "Data/Backup/BackupError.h"

namespace {

QString describe(BackupError::Kind kind, const QString &detail)
{
    switch (kind) {
    case BackupError::Kind::cannotOpen: return QStringLiteral("The backup file could not be opened.");
    case BackupError::Kind::notABackup: return QStringLiteral("This file does not look like a Quillet backup.");
    case BackupError::Kind::newerVersion:
        return QStringLiteral("This backup comes from a newer version of Quillet. Update Quillet to restore it.");
    case BackupError::Kind::notEnoughSpace:
    case BackupError::Kind::file: return detail;
    }
    // Reached only for a value outside the listed kinds, such as one cast from an integer; the
    // detail is then shown.
    return detail;
}

} // namespace

BackupError::BackupError(Kind kind, const QString &detail)
    : std::runtime_error(describe(kind, detail).toStdString())
    , m_kind(kind)
    , m_description(describe(kind, detail))
{
}
