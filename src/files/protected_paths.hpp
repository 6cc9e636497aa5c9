#pragma once
// The one rule for every file the user chooses to write (exports and backups): it may not be
// one of the application's own files, nor lie in one of its data folders.
#include <filesystem>
#include <string_view>
#include <vector>

#include "util/data_dirs.hpp"

namespace tovrin {

// The database with its companion files, the marker and journal files of the application data
// folder, and the single-instance guard's lock and socket files of both folders.
std::vector<std::filesystem::path> own_files(const DataDirs& dirs);

// Refuses `dest` when it is, or resolves through links to, one of own_files ("The {what} cannot
// replace {dest}, which Tovrin itself uses; choose another file"), or when its folder is or lies
// in the "assets", "archive" or "fonts" folder ("Choose a folder outside the {} folder for the
// {what}"). `what` names the file in the sentence: "backup", "export".
void refuse_own_destination(const DataDirs& dirs, const std::filesystem::path& dest, std::string_view what);

}  // namespace tovrin
