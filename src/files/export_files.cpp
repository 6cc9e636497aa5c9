/*
 * Writes exported bytes to a path the user chose, keeps that folder in the settings row, and hands
 * existing paths to the desktop. Exporting runs its checks before it touches the disk and the
 * database update last. Opening and revealing share one existence check and one fallback to the
 * file manager.
 */
#include "files/export_files.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "files/protected_paths.hpp"
#include "util/app_error.hpp"
#include "util/desktop_opener.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin {

std::string write_export_file(db::Connection& c, const DataDirs& dirs, const std::string& path,
                              const std::vector<std::uint8_t>& bytes) {
    // Must come first: front() below needs a string that is not empty.
    if (is_blank(path)) throw AppError("No file path given");
    // An absolute path on this system begins with "/".
    if (path.front() != '/') throw AppError("The export path must be absolute");
    if (bytes.empty()) throw AppError("Nothing to write: the file is empty");
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) throw AppError("The export path has no folder");
    // Refused before any folder is created, so a refused path leaves nothing behind.
    refuse_own_destination(dirs, target, "export");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) fail("Could not create {}: {}", folder.string(), io_error_text(ec));
    write_file_atomically(target, bytes);
    // Runs only after the write succeeded, so a failed export keeps the earlier folder.
    c.execute("UPDATE app_settings SET last_export_dir = ?1 WHERE id = 1", folder.string());
    return path;
}

std::string last_export_dir(db::Connection& c) {
    return c.query_row("SELECT last_export_dir FROM app_settings WHERE id = 1",
                       [](const db::Row& r) { return r.text(0); });
}

void check_path_exists(const std::string& path) {
    if (is_blank(path)) throw AppError("No file path given");
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as missing, as does a path that
    // cannot be reached.
    if (::stat(path.c_str(), &st) != 0) fail("{} does not exist", path);
}

void open_existing_path(Opener& opener, const std::string& path) {
    check_path_exists(path);
    try {
        opener.open_path(path);
    } catch (const AppError&) {
        open_with_file_manager(*default_process_launcher(), path);
    }
}

void reveal_existing_path(Opener& opener, const std::string& path) {
    check_path_exists(path);
    try {
        opener.reveal_path(path);
    } catch (const AppError&) {
        std::filesystem::path p(path);
        // A bare file name has no parent path and is passed on as it is.
        open_with_file_manager(*default_process_launcher(), p.has_parent_path() ? p.parent_path() : p);
    }
}

}  // namespace tovrin
