#pragma once
// Writing one backup file: a snapshot of the database and every regular file of the three
// data folders, streamed into a zip under a unique temporary name and moved into place whole.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/data_dirs.hpp"
#include "backup/manifest.hpp"
#include "backup/zip_writer.hpp"
#include "util/clock.hpp"
#include "util/strict_json.hpp"

namespace tovrin::backup {

namespace fs = std::filesystem;

struct BackupResult {
    std::string path;
    std::string created_at;
    std::int64_t schema_version = 0;
    std::uint64_t file_count = 0;
    std::uint64_t total_bytes = 0;
};
Json backup_result_to_json(const BackupResult& r);

// Writes the backup to `dest` (absolute). Throws AppError with the sentence for the user.
BackupResult write_backup_archive(const DataDirs& dirs, const fs::path& dest, SystemTime start);

// "assets" lies in the application data folder, every other data folder in the local one.
fs::path data_folder_path(const DataDirs& dirs, std::string_view name);

// The path with `suffix` appended to its last component; "The path has no file name".
fs::path with_added_extension(const fs::path& path, std::string_view suffix);

// Deflate (level 6) for "tovrin.db" and names under "fonts/", Stored for the rest.
ZipEntryOptions archive_entry_options(std::string_view name);

// Appends (entry name, source) for every regular file below `folder`, links not followed.
void add_folder_to_archive(std::string_view prefix, const fs::path& folder,
                           std::vector<std::pair<std::string, fs::path>>& list);

// Streams one file into a new entry; nothing when the source is gone (or no longer a regular file).
std::optional<ManifestFile> add_file_to_archive(ZipWriter& zip, std::string_view name, const fs::path& source);

// Whether a file name is one of the temporary files of write_backup_archive: the destination's
// name, ".", the 32 digits of a version-4 UUID, and ".part" or ".db.tmp".
bool is_backup_temp_name(std::string_view name);

// Deletes a regular file unless a running backup holds it or it changed within `unchanged_for`;
// answers whether it was deleted.
bool remove_unless_in_use(const fs::path& file, std::chrono::seconds unchanged_for = std::chrono::seconds(0));

// Deletes the temporary files that interrupted backups left in the folder: only names of
// is_backup_temp_name, unchanged for a minute, that no running backup holds. Failures are ignored.
void remove_stale_backup_files(const fs::path& folder);

// 32 lower-case hexadecimal digits of a fresh random version-4 UUID.
std::string random_uuid_hex();

}  // namespace tovrin::backup
