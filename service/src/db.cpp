/*
 * Turns sqlite3 result codes into DbError exceptions and ties statements, the connection and
 * transactions to object lifetimes. A statement is prepared in its constructor, bound by indexes
 * that start at 1, then stepped, and its columns, counted from 0, are read while a row is current.
 * Statements take no lock themselves; execScript and Transaction do.
 */
#include "db.h"

namespace pivra {

Stmt::Stmt(sqlite3 *db, const std::string &sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
        SQLITE_OK)
        throw DbError(std::string("prepare failed: ") + sqlite3_errmsg(db) + " in: " + sql);
}

Stmt::~Stmt()
{
    sqlite3_finalize(m_stmt);
}

Stmt &Stmt::bind(int i, const std::string &v)
{
    // SQLITE_TRANSIENT makes sqlite copy the bytes at once, so a temporary string may be bound.
    sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}
Stmt &Stmt::bind(int i, int64_t v)
{
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}
Stmt &Stmt::bind(int i, double v)
{
    sqlite3_bind_double(m_stmt, i, v);
    return *this;
}
Stmt &Stmt::bind(int i, Null)
{
    sqlite3_bind_null(m_stmt, i);
    return *this;
}

bool Stmt::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(std::string("step failed: ") + sqlite3_errmsg(m_db));
}

// Discards any rows. The count belongs to the connection's latest INSERT, UPDATE or DELETE, so
// another kind of statement reports the earlier count.
int Stmt::exec()
{
    while (step()) {
    }
    return sqlite3_changes(m_db);
}

bool Stmt::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

std::string Stmt::text(int col) const
{
    // Fetch the text before its length: the fetch may convert the value to UTF-8, and the length
    // must be that of the result.
    auto p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::optional<std::string> Stmt::optText(int col) const
{
    if (isNull(col))
        return std::nullopt;
    return text(col);
}

int64_t Stmt::integer(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

std::optional<int64_t> Stmt::optInteger(int col) const
{
    if (isNull(col))
        return std::nullopt;
    return integer(col);
}

double Stmt::real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

Database::Database(const std::string &path)
{
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message and must be closed.
        std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(m_db, 5000);
    execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Database::~Database()
{
    sqlite3_close(m_db);
}

void Database::execScript(const std::string &sql)
{
    std::lock_guard lock(m_mutex);
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError("sql failed: " + msg);
    }
}

Transaction::Transaction(Database &db)
    : m_db(db)
    , m_lock(db.mutex())
{
    // The lock is already held here. IMMEDIATE claims the write lock now instead of at the first
    // write.
    m_db.execScript("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.execScript("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.execScript("COMMIT");
    // Reached only if COMMIT succeeded; otherwise the destructor still rolls back.
    m_done = true;
}

} // namespace pivra
