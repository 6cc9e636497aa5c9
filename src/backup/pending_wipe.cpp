/*
 * Deletes the application's data when the wipe marker lies in the data folder, and answers whether
 * nothing, a full wipe or a failed one took place. The marker goes last, after the targets, so a
 * wipe cut short is repeated at the next start.
 */
#include "backup/pending_wipe.hpp"

#include <system_error>
#include <vector>

#include "util/file_ops.hpp"

namespace tovrin {

WipeOutcome apply_pending_wipe(const DataDirs& dirs) {
    const fs::path marker = dirs.data_dir / kPendingWipeMarker;
    std::error_code ec;
    // The link itself is looked at, so a marker that is a dangling link still counts.
    auto st = fs::symlink_status(marker, ec);
    if (ec || st.type() == fs::file_type::not_found) return {};

    const fs::path targets[] = {
        dirs.data_dir / "tovrin.db",
        dirs.data_dir / "tovrin.db-wal",
        dirs.data_dir / "tovrin.db-shm",
        dirs.data_dir / "tovrin.db-journal",
        dirs.data_dir / "backups",
        dirs.data_dir / "assets",
        dirs.local_data_dir / "archive",
        dirs.local_data_dir / "fonts",
        dirs.data_dir / "pending_restore.json",
        dirs.data_dir / "last_restore.json",
        dirs.data_dir / "pending-restore",
        dirs.local_data_dir / "pending-restore",
    };
    std::string errors;
    for (const auto& t : targets) {
        std::string err = try_remove_path_if_exists(t);
        if (!err.empty()) {
            if (!errors.empty()) errors += "; ";
            errors += err;
        }
    }
    // The marker stays, so the next start tries again; the loop has still gone through all
    // targets.
    if (!errors.empty()) return {WipeOutcome::Kind::Failed, errors};
    std::string err = try_remove_path_if_exists(marker);
    if (!err.empty()) return {WipeOutcome::Kind::Failed, err};
    sync_directory(dirs.data_dir);
    return {WipeOutcome::Kind::Wiped, {}};
}

}  // namespace tovrin
