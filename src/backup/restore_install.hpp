#pragma once
// The second phase of a restore, run at the start before the database is opened: the staged
// files are tested again, the live data moves into a new safety folder and the staged data
// takes its place. Every step is recorded beforehand in "restore_journal.json", so that a start
// after a crash at any point rolls an unfinished swap back (or finishes a completed one): the
// data is then wholly the old or wholly the new, and the safety folder is always named.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/data_dirs.hpp"
#include "util/clock.hpp"
#include "util/strict_json.hpp"

namespace tovrin::backup {

namespace fs = std::filesystem;

inline constexpr const char* kLastRestoreFile = "last_restore.json";
inline constexpr const char* kRestoreJournalFile = "restore_journal.json";

struct RestoreOutcome {
    enum class Kind { None, Restored, Failed } kind = Kind::None;
    std::string text;  // Restored: the safety folder; Failed: the failure text
};

struct LastRestore {
    bool ok = false;
    std::string at;
    std::string backup_name;
    std::string message;
    std::optional<std::string> safety_dir;
};

Json last_restore_to_json(const LastRestore& r);
// `ok`, `at`, `backupName`, `message` required; `safetyDir` text, null or absent. Throws AppError.
LastRestore parse_last_restore(std::string_view text);
// Writes "last_restore.json" atomically; failures are ignored.
void write_last_restore(const fs::path& data_dir, const LastRestore& r);

// "backups/pre-restore-%Y%m%d-%H%M%S", with "-2", "-3" ... when the name is taken. Creates nothing.
fs::path restore_safety_dir(const fs::path& data_dir, SystemTime start);

// Called once by the start-up sequence after the wipe and before the database is opened.
// Prints nothing itself.
RestoreOutcome apply_pending_restore(const DataDirs& dirs, SystemTime start);

}  // namespace tovrin::backup
