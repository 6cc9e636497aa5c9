/*
 * Gathers the backup state into one JSON object from the automatic backup folder and two marker
 * files. The switch value comes from the caller; everything else is read from disk on each call.
 */
#include "backup/backup_status.hpp"

#include <sys/stat.h>

#include <chrono>

#include "backup/auto_backup.hpp"
#include "backup/manifest.hpp"
#include "backup/restore_install.hpp"
#include "backup/restore_staging.hpp"
#include "util/app_error.hpp"
#include "util/clock.hpp"
#include "util/file_ops.hpp"

namespace tovrin::backup {

namespace {

template <typename F>
Json read_marker(const fs::path& p, F&& to_json) {
    // An AppError from reading or parsing becomes null, so a missing or malformed marker does not
    // spoil the rest of the status. Other exceptions pass through.
    try {
        auto bytes = read_file_bytes(p);
        return to_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const AppError&) {
        return Json(nullptr);
    }
}

}  // namespace

Json backup_status(const DataDirs& dirs, bool auto_backup) {
    const fs::path folder = auto_backup_dir(dirs.data_dir);
    std::error_code ec;
    // The error is ignored: if the folder cannot be created or read, the list is empty and the
    // count 0.
    fs::create_directories(folder, ec);
    auto list = list_auto_backups(folder);
    Json last = nullptr;
    if (!list.empty()) {
        struct stat st {};
        // The list runs oldest first, so back() is the newest by name. The time shown is the
        // file's modification time, and stays null if stat fails.
        if (::stat(list.back().second.c_str(), &st) == 0) {
            auto t = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
            last = local_rfc3339(t);
        }
    }
    Json o = Json::object();
    o["autoBackup"] = auto_backup;
    o["autoDir"] = path_text(folder);
    o["lastAutoBackup"] = std::move(last);
    o["autoBackupCount"] = list.size();
    o["pendingRestore"] = read_marker(dirs.data_dir / kPendingRestoreMarker, [](std::string_view t) {
        return pending_restore_to_json(parse_pending_restore(t));
    });
    o["lastRestore"] = read_marker(dirs.data_dir / kLastRestoreFile, [](std::string_view t) {
        return last_restore_to_json(parse_last_restore(t));
    });
    return o;
}

}  // namespace tovrin::backup
