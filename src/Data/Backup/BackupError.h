#pragma once

#include <QString>

#include <stdexcept>

/// What backup and restore throw. `cannotOpen`, `notABackup` and `newerVersion` are the restore's
/// own errors; `notEnoughSpace` and `file` carry a description made where they arise.
class BackupError : public std::runtime_error
{
public:
    enum class Kind { cannotOpen, notABackup, newerVersion, notEnoughSpace, file };

    explicit BackupError(Kind kind, const QString &detail = {});

    Kind kind() const { return m_kind; }
    /// The text shown to the user.
    QString description() const { return m_description; }

private:
    Kind m_kind;
    QString m_description;
};
