#pragma once
// The application state: the two data folders and the one shared database connection behind
// the application's only mutex.
#include <filesystem>
#include <utility>

#include "db/shared_db.hpp"
#include "util/data_dirs.hpp"

namespace tovrin {

struct AppState {
    AppState(DataDirs d, db::Connection c) : dirs(std::move(d)), db(std::move(c)) {}
    DataDirs dirs;
    SharedDb db;
    const std::filesystem::path& data_dir() const { return dirs.data_dir; }
    const std::filesystem::path& local_data_dir() const { return dirs.local_data_dir; }
};

}  // namespace tovrin
