#pragma once
// Writing the files the front end exports, remembering their folder, and opening or revealing
// written files.
#include <string>
#include <vector>

#include "util/data_dirs.hpp"
#include "util/desktop_opener.hpp"
#include "db/sqlite.hpp"

namespace tovrin {

// Writes the bytes to an absolute path (its folder created as needed) atomically and stores
// the folder as the last export folder; answers the path. The application's own files and data
// folders are refused as targets.
std::string write_export_file(db::Connection& c, const DataDirs& dirs, const std::string& path,
                              const std::vector<std::uint8_t>& bytes);

// The stored last export folder ("" before the first export).
std::string last_export_dir(db::Connection& c);

// The check before opening or revealing: "No file path given", "{} does not exist".
void check_path_exists(const std::string& path);

// Opens the path with its default application / shows it selected in its folder, through the
// opener; when the opener fails, the file manager is started on the path (or its folder)
// instead, and only that start's failure is reported.
void open_existing_path(Opener& opener, const std::string& path);
void reveal_existing_path(Opener& opener, const std::string& path);

}  // namespace tovrin
