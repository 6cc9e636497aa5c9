/*
 * Moves a file or folder by a plain rename and, when that fails with the source still there, by
 * copying. File system failures come back as error codes. The temporary names derive only from the
 * two paths, so remove_install_leftovers finds them again when given the same pair.
 */
#include "backup/install_move.hpp"

#include <cstdio>

#include "util/file_ops.hpp"

namespace tovrin::backup {

namespace {

std::error_code errno_code() { return std::error_code(errno, std::generic_category()); }

// Looks at the link itself, so a dangling link exists. A status that cannot be read counts as
// absent.
bool exists_at_link_level(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

fs::path install_copy_name(const fs::path& to) {
    fs::path p = to;
    p += ".restore-copy";
    return p;
}

fs::path install_trash_name(const fs::path& from) {
    fs::path p = from;
    p += ".restore-trash";
    return p;
}

void remove_install_leftovers(const fs::path& from, const fs::path& to) {
    (void)try_remove_path_if_exists(install_copy_name(to));
    (void)try_remove_path_if_exists(install_trash_name(from));
}

std::error_code install_move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (to.has_parent_path()) {
        fs::create_directories(to.parent_path(), ec);
        if (ec) return ec;
    }
    // Any failed rename leads to the copy below, not only one across volumes.
    if (!file_fault("rename", from)) {
        if (::rename(from.c_str(), to.c_str()) == 0) {
            sync_directory(to.parent_path());
            sync_directory(from.parent_path());
            return {};
        }
    }
    if (!exists_at_link_level(from)) return std::make_error_code(std::errc::no_such_file_or_directory);

    // Across volumes: the copy becomes visible under its final name in one rename.
    const fs::path copy = install_copy_name(to);
    (void)try_remove_path_if_exists(copy);
    if (auto cec = copy_path_recursive(from, copy)) {
        (void)try_remove_path_if_exists(copy);
        return cec;
    }
    if (auto fe = file_fault("rename", copy)) {
        (void)try_remove_path_if_exists(copy);
        return fe;
    }
    if (::rename(copy.c_str(), to.c_str()) != 0) {
        // Saved before the clean-up can change errno.
        ec = errno_code();
        (void)try_remove_path_if_exists(copy);
        return ec;
    }
    sync_directory(to.parent_path());

    // The source goes in one step too: renamed aside within its folder, then removed.
    const fs::path trash = install_trash_name(from);
    (void)try_remove_path_if_exists(trash);
    // The destination is already in place, so an error from here on means only that the source is
    // still there under its old name.
    if (auto fe = file_fault("remove", from)) return fe;
    if (::rename(from.c_str(), trash.c_str()) != 0) return errno_code();
    sync_directory(from.parent_path());
    (void)try_remove_path_if_exists(trash);
    return {};
}

}  // namespace tovrin::backup
