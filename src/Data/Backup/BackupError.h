#pragma once

#include <QString>

#include <stdexcept>

/// What backup and restore throw. `cannotOpen` and `notABackup` are the restore's own errors;
/// `file` carries the description of a failed file operation.
class BackupError : public std::runtime_error
{
public:
    enum class Kind { cannotOpen, notABackup, file };

    explicit BackupError(Kind kind, const QString &detail = {});

    Kind kind() const { return m_kind; }
    /// The text shown to the user.
    QString description() const { return m_description; }

private:
    Kind m_kind;
    QString m_description;
};
