#pragma once
// Opening the database: pragmas, the copy taken before migrating, migrations, default rows.
#include <filesystem>
#include <string>

#include "db/sqlite.hpp"

namespace tovrin::db {

inline constexpr int kSchemaVersion = 12;

// DbError variants, shown as "file system error: {}", "database error: {}",
// "database migration failed: {}".
class OpenError : public AppError {
public:
    using AppError::AppError;
};

// Opens "tovrin.db" read-write (created when missing), WAL, foreign keys on, migrated to 12 and seeded.
Connection open_database(const std::filesystem::path& db_file, const std::filesystem::path& backups_dir);

// Applies the pending migrations in one transaction; throws AppError with the runner's text.
void run_migrations(Connection& c, int target = kSchemaVersion);
int user_version(Connection& c);

// VACUUM INTO the target file (bound as a parameter, never quoted into the SQL).
void vacuum_into(Connection& c, const std::filesystem::path& target);
bool database_has_tables(Connection& c);

// Writes "tovrin-pre-v{N}-{stamp}.db" into the backups folder and keeps the 10 newest.
std::filesystem::path snapshot_before_migration(Connection& c, const std::filesystem::path& backups_dir, int version);
void seed_defaults(Connection& c);

// The migration batches, 1-based (for tests that stop at a version).
const std::string& migration_sql(int number);

}  // namespace tovrin::db
