#pragma once
// The daily automatic backup: a thread of its own that writes "tovrin-auto-YYYYMMDD.zip" into
// "backups/auto" once a local day while the switch is on, and keeps the fourteen newest.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "util/data_dirs.hpp"
#include "db/sqlite.hpp"
#include "util/clock.hpp"

namespace tovrin::backup {

namespace fs = std::filesystem;

inline constexpr std::size_t kAutoBackupsKept = 14;

fs::path auto_backup_dir(const fs::path& data_dir);

// The automatic backups of the folder as (eight date digits, path), oldest first.
std::vector<std::pair<std::string, fs::path>> list_auto_backups(const fs::path& folder);
// Deletes the oldest automatic backups until fourteen remain; failures are ignored.
void prune_auto_backups(const fs::path& folder);

// "SELECT auto_backup FROM app_settings WHERE id = 1", true when not 0; throws the SQLite error.
bool load_auto_backup_flag(db::Connection& c);

// One run of the thread (switch, leftovers, the day's file, pruning); reports on stderr.
void run_auto_backup_once(const DataDirs& dirs, SystemTime now);

// Removes what interrupted backups left in the automatic backup folder, then starts the
// "auto-backup" thread, unless TOVRIN_SELFTEST_OUT is present. Never fails the start.
void start_auto_backup(DataDirs dirs);

}  // namespace tovrin::backup
