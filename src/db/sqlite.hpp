#pragma once
// A thin RAII layer over SQLite: connections, prepared statements with numbered parameters,
// strictly typed column reads, and transactions that roll back unless committed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "util/app_error.hpp"

namespace tovrin::db {

// A database failure; its text is the display text every command answers with.
class DbError : public AppError {
public:
    using AppError::AppError;
};

[[noreturn]] void throw_sqlite(sqlite3* h, int rc);

class Statement;

class Row {
public:
    explicit Row(sqlite3_stmt* s) : s_(s) {}
    bool is_null(int i) const;
    std::string text(int i) const;                      // TEXT only
    std::optional<std::string> opt_text(int i) const;   // NULL or TEXT
    std::int64_t i64(int i) const;                      // INTEGER only
    std::optional<std::int64_t> opt_i64(int i) const;   // NULL or INTEGER
    double real(int i) const;                           // REAL, or INTEGER converted
    std::optional<double> opt_real(int i) const;
    bool boolean(int i) const;                          // INTEGER, true when not 0
    std::vector<std::uint8_t> blob(int i) const;
    int type(int i) const { return sqlite3_column_type(s_, i); }

private:
    [[noreturn]] void type_mismatch(int i) const;
    sqlite3_stmt* s_;
};

class Statement {
public:
    Statement(sqlite3* h, std::string_view sql);
    ~Statement();
    Statement(Statement&& o) noexcept : h_(o.h_), s_(std::exchange(o.s_, nullptr)) {}
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    void bind(int idx, std::nullptr_t);
    void bind(int idx, std::int64_t v);
    void bind(int idx, int v) { bind(idx, static_cast<std::int64_t>(v)); }
    void bind(int idx, bool v) { bind(idx, static_cast<std::int64_t>(v ? 1 : 0)); }
    void bind(int idx, double v);
    void bind(int idx, std::string_view v);
    void bind(int idx, const std::string& v) { bind(idx, std::string_view(v)); }
    void bind(int idx, const char* v) { bind(idx, std::string_view(v)); }
    void bind_blob(int idx, const void* data, std::size_t n);
    template <typename T>
    void bind(int idx, const std::optional<T>& v) {
        if (v) bind(idx, *v); else bind(idx, nullptr);
    }

    template <typename... A>
    void bind_all(A&&... args) {
        int i = 1;
        (bind(i++, std::forward<A>(args)), ...);
    }

    bool step();  // true while a row is ready
    Row row() const { return Row(s_); }
    void reset();
    sqlite3_stmt* raw() const { return s_; }

private:
    sqlite3* h_;
    sqlite3_stmt* s_ = nullptr;
};

class Connection {
public:
    Connection() = default;
    // Opens with the given sqlite3_open_v2 flags; throws DbError.
    static Connection open(const std::filesystem::path& file, int flags, int busy_timeout_ms = 5000);
    ~Connection();
    Connection(Connection&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept;
    Connection(const Connection&) = delete;

    sqlite3* handle() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

    void exec_batch(std::string_view sql);  // several statements, no parameters
    Statement prepare(std::string_view sql) const { return Statement(h_, sql); }

    // Runs one statement with parameters; answers the number of changed rows.
    template <typename... A>
    std::int64_t execute(std::string_view sql, A&&... args) {
        Statement st = prepare(sql);
        st.bind_all(std::forward<A>(args)...);
        while (st.step()) {
        }
        return changes();
    }

    // Exactly one row: "Query returned no rows" / "Query returned more than one row".
    template <typename F, typename... A>
    auto query_row(std::string_view sql, F&& map, A&&... args) {
        Statement st = prepare(sql);
        st.bind_all(std::forward<A>(args)...);
        if (!st.step()) throw DbError("Query returned no rows");
        auto v = map(st.row());
        if (st.step()) throw DbError("Query returned more than one row");
        return v;
    }

    // Zero or one row (the first); nullopt when none.
    template <typename F, typename... A>
    auto query_opt(std::string_view sql, F&& map, A&&... args) -> std::optional<decltype(map(std::declval<Row>()))> {
        Statement st = prepare(sql);
        st.bind_all(std::forward<A>(args)...);
        if (!st.step()) return std::nullopt;
        return map(st.row());
    }

    // Every row, mapped.
    template <typename F, typename... A>
    auto query_all(std::string_view sql, F&& map, A&&... args) {
        Statement st = prepare(sql);
        st.bind_all(std::forward<A>(args)...);
        std::vector<decltype(map(std::declval<Row>()))> out;
        while (st.step()) out.push_back(map(st.row()));
        return out;
    }

    std::int64_t changes() const { return sqlite3_changes64(h_); }
    std::int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(h_); }
    bool in_transaction() const { return sqlite3_get_autocommit(h_) == 0; }

private:
    sqlite3* h_ = nullptr;
};

// BEGIN on construction (the default, deferred kind); ROLLBACK on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& c, std::string_view begin = "BEGIN");
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;

private:
    Connection& c_;
    bool done_ = false;
};

// The engine's open flags of the application's connection.
constexpr int kReadWriteCreateFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

}  // namespace tovrin::db
