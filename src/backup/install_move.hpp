#pragma once
// A move whose outcome a later start can always read from the file system: it is complete
// exactly when the destination exists. A rename does it in one step; across volumes the copy
// is made under "<destination>.restore-copy" and renamed into place, and only then does the
// source go, renamed to "<source>.restore-trash" first and removed from there.
#include <filesystem>
#include <system_error>

namespace tovrin::backup {

namespace fs = std::filesystem;

std::error_code install_move(const fs::path& from, const fs::path& to);

// The leftovers an interrupted move can leave: the partial copy and the trashed source.
fs::path install_copy_name(const fs::path& to);
fs::path install_trash_name(const fs::path& from);
void remove_install_leftovers(const fs::path& from, const fs::path& to);

}  // namespace tovrin::backup
