#pragma once

#include <QString>

#include <stdexcept>

/// The error a failing write of the session store throws: a database error with SQLite's
/// (extended) result code and message, or a record the write needed that is not there. An open
/// throws it too, `newerVersion` for a file a newer Quillet wrote (which this one must not change).
class StoreError : public std::runtime_error
{
public:
    enum class Kind { database, recordNotFound, closed, newerVersion };

    StoreError(Kind kind, const QString &description, int resultCode = 0, int systemError = 0);

    Kind kind() const { return m_kind; }
    /// SQLite's extended result code for a database error, 0 otherwise.
    int resultCode() const { return m_resultCode; }
    /// One readable sentence, for log lines ("store: save failed, " + description()).
    QString description() const { return m_description; }
    /// The system's error behind a database error (ENOSPC, EDQUOT, EIO…), 0 when none is known.
    int systemError() const { return m_systemError; }

private:
    Kind m_kind;
    QString m_description;
    int m_resultCode;
    int m_systemError;
};
