#pragma once

#include "Data/Store/SqliteErrors.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <string>

/// A statement prepared straight on the connection's handle, for reads that step through a whole
/// table and look at each column once.
class RawStatement
{
public:
    RawStatement(SQLite::Database &db, const std::string &text)
        : m_db(db.getHandle())
    {
        check(sqlite3_prepare_v2(m_db, text.c_str(), int(text.size()), &m_statement, nullptr));
    }
    ~RawStatement() { sqlite3_finalize(m_statement); }
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    void bind(int index, const std::string &text)
    {
        check(sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
    }

    /// True while there is a row; throws on any error.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            check(rc);
        return false;
    }

    sqlite3_stmt *handle() const { return m_statement; }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw SqliteErrors::toStoreError(m_db);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};
