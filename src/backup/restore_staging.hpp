#pragma once
// The first phase of a restore: a backup file is checked entry by entry and extracted into the
// two "pending-restore" folders, its database tested, and "pending_restore.json" written.
// Nothing of the live data changes until the next start installs it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/data_dirs.hpp"
#include "backup/manifest.hpp"
#include "util/clock.hpp"
#include "util/strict_json.hpp"

namespace tovrin::backup {

namespace fs = std::filesystem;

inline constexpr const char* kPendingRestoreMarker = "pending_restore.json";
inline constexpr const char* kStagingFolder = "pending-restore";

struct PendingRestore {
    std::string backup_name;
    std::string backup_created_at;
    std::string app_version;
    std::int64_t schema_version = 0;
    std::uint64_t file_count = 0;
    std::uint64_t total_bytes = 0;
    std::string staged_at;
};

Json pending_restore_to_json(const PendingRestore& p);
// The marker's text: indented by two spaces.
std::string serialize_pending_restore(const PendingRestore& p);
// All seven keys required, repeats refused, unknown keys ignored; throws AppError.
PendingRestore parse_pending_restore(std::string_view text);

// Checks and stages the backup at `path`. Throws AppError with the sentence for the user.
// Only one staging (or cancel) runs at a time in the process.
PendingRestore stage_restore(const fs::path& path, const DataDirs& dirs, SystemTime staged_at);

// Withdraws a staged restore; throws "Could not remove {}: {}".
void cancel_pending_restore(const DataDirs& dirs);

// "archive" and "fonts" are staged in the local data folder, everything else in the
// application data folder.
fs::path staging_folder_for(const DataDirs& dirs, std::string_view first_component);
// The staged path of a manifest path.
fs::path staged_path_for(const DataDirs& dirs, std::string_view manifest_path);
// Removes both staging folders; failures are ignored.
void remove_restore_staging(const DataDirs& dirs);

// Tests a backed-up database (read-only): integrity, version, and exactly the tables, views and
// triggers of that schema version. Throws AppError. Deletes its "-wal" and "-shm" afterwards.
void check_backup_database(const fs::path& db_path, std::int64_t expected_version);

bool manifest_lists_database(const Manifest& m);

}  // namespace tovrin::backup
