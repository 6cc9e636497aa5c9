/*
 * Wraps the SQLite C interface so that handles are released by destructors and failing result
 * codes become DbError. A Connection prepares Statements, a Statement binds and steps, and a Row
 * reads the columns of the statement's current row. A Row only borrows the statement, so its
 * values must be read before the next step, reset or destruction. A Transaction likewise borrows
 * its Connection, which has to outlive it.
 */
#include "db/sqlite.hpp"

#include <fmt/format.h>

namespace tovrin::db {

// The handle keeps the message of its latest failure, so call this before any other call on the
// same handle. Without a handle, only the generic text for the code is available.
void throw_sqlite(sqlite3* h, int rc) {
    const char* msg = h != nullptr ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
    throw DbError(msg != nullptr ? msg : sqlite3_errstr(rc));
}

namespace {
const char* type_name(int t) {
    switch (t) {
        case SQLITE_NULL: return "Null";
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_TEXT: return "Text";
        default: return "Blob";
    }
}
}  // namespace

void Row::type_mismatch(int i) const {
    const char* name = sqlite3_column_name(s_, i);
    throw DbError(fmt::format("Invalid column type {} at index: {}, name: {}", type_name(sqlite3_column_type(s_, i)), i,
                              name != nullptr ? name : ""));
}

bool Row::is_null(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

std::string Row::text(int i) const {
    // The type is checked first because SQLite would otherwise silently convert a number to text.
    if (sqlite3_column_type(s_, i) != SQLITE_TEXT) type_mismatch(i);
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    // The byte count is asked for after the text pointer, so it matches the UTF-8 form, and
    // passing it keeps embedded zero bytes.
    return std::string(p != nullptr ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s_, i)));
}

std::optional<std::string> Row::opt_text(int i) const {
    if (is_null(i)) return std::nullopt;
    return text(i);
}

std::int64_t Row::i64(int i) const {
    if (sqlite3_column_type(s_, i) != SQLITE_INTEGER) type_mismatch(i);
    return sqlite3_column_int64(s_, i);
}

std::optional<std::int64_t> Row::opt_i64(int i) const {
    if (is_null(i)) return std::nullopt;
    return i64(i);
}

double Row::real(int i) const {
    int t = sqlite3_column_type(s_, i);
    if (t == SQLITE_FLOAT) return sqlite3_column_double(s_, i);
    // A whole number may be stored as INTEGER, so 18 reads as 18.0; beyond 2^53 the conversion can
    // round.
    if (t == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(s_, i));
    type_mismatch(i);
}

std::optional<double> Row::opt_real(int i) const {
    if (is_null(i)) return std::nullopt;
    return real(i);
}

bool Row::boolean(int i) const { return i64(i) != 0; }

std::vector<std::uint8_t> Row::blob(int i) const {
    // For NULL or a zero-length blob the pointer is null and the size 0, which gives an empty
    // vector.
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s_, i));
    int n = sqlite3_column_bytes(s_, i);
    return std::vector<std::uint8_t>(p, p + n);
}

Statement::Statement(sqlite3* h, std::string_view sql) : h_(h) {
    // The length is passed, so the view needs no terminating zero. Only the first statement in the
    // text is compiled.
    int rc = sqlite3_prepare_v2(h, sql.data(), static_cast<int>(sql.size()), &s_, nullptr);
    if (rc != SQLITE_OK) throw_sqlite(h, rc);
}

Statement::~Statement() {
    // A moved-from statement holds null and has nothing to finalize.
    if (s_ != nullptr) sqlite3_finalize(s_);
}

void Statement::bind(int idx, std::nullptr_t) {
    int rc = sqlite3_bind_null(s_, idx);
    if (rc != SQLITE_OK) throw_sqlite(h_, rc);
}
void Statement::bind(int idx, std::int64_t v) {
    int rc = sqlite3_bind_int64(s_, idx, v);
    if (rc != SQLITE_OK) throw_sqlite(h_, rc);
}
void Statement::bind(int idx, double v) {
    int rc = sqlite3_bind_double(s_, idx, v);
    if (rc != SQLITE_OK) throw_sqlite(h_, rc);
}
void Statement::bind(int idx, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away before
    // step. Indexes start at 1.
    int rc = sqlite3_bind_text64(s_, idx, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) throw_sqlite(h_, rc);
}
void Statement::bind_blob(int idx, const void* data, std::size_t n) {
    int rc = sqlite3_bind_blob64(s_, idx, data, n, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw_sqlite(h_, rc);
}

bool Statement::step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw_sqlite(h_, rc);
}

void Statement::reset() {
    // The result code is ignored because it repeats the error of the last step, which has already
    // thrown. Resetting alone keeps the old bindings, so they are cleared separately.
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

Connection Connection::open(const std::filesystem::path& file, int flags, int busy_timeout_ms) {
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed; the text is copied before that.
        std::string msg = h != nullptr ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
        sqlite3_close_v2(h);
        throw DbError(msg);
    }
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, busy_timeout_ms);
    Connection c;
    c.h_ = h;
    // No trigger or view of a database file may run functions with side effects inside our statements.
    c.exec_batch("PRAGMA trusted_schema = OFF");
    return c;
}

Connection::~Connection() {
    if (h_ != nullptr) sqlite3_close_v2(h_);
}

Connection& Connection::operator=(Connection&& o) noexcept {
    if (this != &o) {
        // The handle held so far is closed before the new one is taken over, and the source is
        // left null so that it closes nothing.
        if (h_ != nullptr) sqlite3_close_v2(h_);
        h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
}

void Connection::exec_batch(std::string_view sql) {
    // sqlite3_exec needs a zero-terminated string, which a view does not guarantee. It stops at
    // the first error, and statements before it stay applied unless a transaction is open.
    std::string s(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(h_, s.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err != nullptr ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

Transaction::Transaction(Connection& c, std::string_view begin) : c_(c) { c_.exec_batch(begin); }

Transaction::~Transaction() {
    // SQLite ends the transaction itself after some errors, and a further ROLLBACK would then
    // fail. The result is ignored because a destructor must not throw.
    if (!done_ && c_.in_transaction()) {
        sqlite3_exec(c_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    c_.exec_batch("COMMIT");
    // Set only after COMMIT succeeds; if it throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace tovrin::db
