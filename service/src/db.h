// Thin RAII layer over the sqlite3 C API: one connection, guarded by a mutex, prepared
// statements with bound parameters only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pivra {

class DbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Null
{
};
inline constexpr Null null{};

class Stmt
{
public:
    Stmt(sqlite3 *db, const std::string &sql);
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(int i, const std::string &v);
    Stmt &bind(int i, const char *v) { return bind(i, std::string(v)); }
    Stmt &bind(int i, int64_t v);
    Stmt &bind(int i, int v) { return bind(i, static_cast<int64_t>(v)); }
    Stmt &bind(int i, bool v) { return bind(i, static_cast<int64_t>(v ? 1 : 0)); }
    Stmt &bind(int i, double v);
    Stmt &bind(int i, Null);
    template <typename T> Stmt &bind(int i, const std::optional<T> &v)
    {
        if (v)
            return bind(i, *v);
        return bind(i, null);
    }

    template <typename... A> Stmt &bindAll(const A &...a)
    {
        int i = 1;
        (bind(i++, a), ...);
        return *this;
    }

    // True while a row is available.
    bool step();
    // Runs to completion; returns the number of changed rows.
    int exec();

    bool isNull(int col) const;
    std::string text(int col) const;
    std::optional<std::string> optText(int col) const;
    int64_t integer(int col) const;
    std::optional<int64_t> optInteger(int col) const;
    double real(int col) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class Database
{
public:
    explicit Database(const std::string &path);
    ~Database();

    sqlite3 *handle() { return m_db; }
    // The one lock that serialises every use of the connection.
    std::recursive_mutex &mutex() { return m_mutex; }

    void execScript(const std::string &sql);
    int64_t lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
    int changes() const { return sqlite3_changes(m_db); }

    template <typename... A> int exec(const std::string &sql, const A &...a)
    {
        Stmt s(m_db, sql);
        s.bindAll(a...);
        return s.exec();
    }
    template <typename... A> std::optional<int64_t> scalarInt(const std::string &sql, const A &...a)
    {
        Stmt s(m_db, sql);
        s.bindAll(a...);
        if (s.step() && !s.isNull(0))
            return s.integer(0);
        return std::nullopt;
    }
    template <typename... A>
    std::optional<std::string> scalarText(const std::string &sql, const A &...a)
    {
        Stmt s(m_db, sql);
        s.bindAll(a...);
        if (s.step() && !s.isNull(0))
            return s.text(0);
        return std::nullopt;
    }

private:
    sqlite3 *m_db = nullptr;
    std::recursive_mutex m_mutex;
};

// Holds the connection lock and an open transaction; rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_done = false;
};

} // namespace pivra
