#include "db/open_database.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "util/clock.hpp"
#include "util/file_ops.hpp"

namespace tovrin::db {

namespace fs = std::filesystem;

// SQLite refuses VACUUM inside an open transaction, so the connection must not be in one.
void vacuum_into(Connection& c, const fs::path& target) { c.execute("VACUUM INTO ?1", target.string()); }

// SQLite's internal tables, such as sqlite_sequence, do not count. EXISTS yields exactly one row,
// as query_row demands.
bool database_has_tables(Connection& c) {
    return c.query_row(
        "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%')",
        [](const Row& r) { return r.i64(0) != 0; });
}

namespace {

void prune_copies(const fs::path& backups_dir) {
    std::error_code ec;
    fs::directory_iterator it(backups_dir, ec);
    if (ec) return;
    std::vector<std::pair<std::string, fs::path>> candidates;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::string name = it->path().filename().string();
        // The prefix has 12 characters and the suffix 3, hence the minimum of 15 and the offsets
        // below.
        if (name.size() < 15 || name.rfind("tovrin-pre-v", 0) != 0 || name.substr(name.size() - 3) != ".db") continue;
        std::string middle = name.substr(12, name.size() - 15);
        auto dash = middle.find('-');
        // Dropping the version up to the first dash leaves the stamp, so copies sort by time
        // across versions: "11-20250102-030405" gives "20250102-030405".
        std::string key = dash == std::string::npos ? middle : middle.substr(dash + 1);
        candidates.emplace_back(key, it->path());
    }
    std::sort(candidates.begin(), candidates.end());
    // With 12 copies the excess is 2, and the two lowest keys, the oldest, are removed.
    std::size_t excess = candidates.size() > 10 ? candidates.size() - 10 : 0;
    for (std::size_t i = 0; i < excess; ++i) {
        if (!fs::remove(candidates[i].second, ec) || ec) return;
    }
}

}  // namespace

fs::path snapshot_before_migration(Connection& c, const fs::path& backups_dir, int version) {
    std::error_code ec;
    fs::create_directories(backups_dir, ec);
    if (ec) throw OpenError(fmt::format("file system error: {}", io_error_text(ec)));
    std::string stamp = local_strftime(now(), "%Y%m%d-%H%M%S");
    // Two copies within one second get a suffix rather than failing the start.
    fs::path target = backups_dir / fmt::format("tovrin-pre-v{}-{}.db", version, stamp);
    // symlink_status does not follow links, so a dangling link also counts as taken. VACUUM INTO
    // would fail on an existing non-empty file.
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
        target = backups_dir / fmt::format("tovrin-pre-v{}-{}-{}.db", version, stamp, n);
    }
    try {
        vacuum_into(c, target);
    } catch (const DbError& e) {
        throw OpenError(fmt::format("database error: {}", e.what()));
    }
    // Pruning comes after the new copy is written, so a failed copy costs no older one.
    prune_copies(backups_dir);
    return target;
}

void seed_defaults(Connection& c) {
    auto count = [&](const char* sql) { return c.query_row(sql, [](const Row& r) { return r.i64(0); }); };
    // Each table is seeded only while empty, so repeated starts leave existing rows alone.
    if (count("SELECT COUNT(*) FROM app_settings") == 0) {
        c.execute(
            "INSERT INTO app_settings (id, vendor_name, vendor_address, vendor_email, vendor_phone, vendor_pan, "
            "vendor_gstin, vendor_state_code, default_tax_rate, default_tax_type, payment_terms_days, currency, "
            "onboarded, theme) VALUES (1, '', '', '', '', '', '', '', 18, 'none', 30, 'INR', 0, 'g10')");
    }
    if (count("SELECT COUNT(*) FROM invoice_series") == 0) {
        std::string prefix = fmt::format("INV/{}-", local_strftime(now(), "%Y"));
        c.execute("INSERT INTO invoice_series (prefix, padding, next_number, is_active, created_at) VALUES (?1, 3, 1, 1, ?2)",
                  prefix, stored_time_now());
    }
}

Connection open_database(const fs::path& db_file, const fs::path& backups_dir) {
    Connection c;
    try {
        c = Connection::open(db_file, kReadWriteCreateFlags);
        c.exec_batch("PRAGMA journal_mode = WAL");
        c.exec_batch("PRAGMA foreign_keys = ON");
    } catch (const DbError& e) {
        throw OpenError(fmt::format("database error: {}", e.what()));
    }
    int version = 0;
    try {
        version = user_version(c);
        // A newly created file reports version 0 and has no tables, so there is nothing to copy.
        if (version < kSchemaVersion && version >= 0 && database_has_tables(c)) {
            snapshot_before_migration(c, backups_dir, version);
        }
    } catch (const OpenError&) {
        throw;
    } catch (const DbError& e) {
        throw OpenError(fmt::format("database error: {}", e.what()));
    }
    try {
        run_migrations(c);
    } catch (const AppError& e) {
        throw OpenError(fmt::format("database migration failed: {}", e.what()));
    }
    try {
        seed_defaults(c);
    } catch (const DbError& e) {
        throw OpenError(fmt::format("database error: {}", e.what()));
    }
    return c;
}

}  // namespace tovrin::db
