#pragma once
// Derives the print and knockout images of a logo that was stored before the logo pipeline
// existed (a logo path without measurements), and records them in the settings row.
#include <filesystem>

#include "db/sqlite.hpp"

namespace tovrin::logo {

// The caller holds the connection's lock. Answers whether anything was derived; throws AppError
// (the asset store's, the file system's, the pipeline's or the database's text). The settings
// row changes only by the final update.
bool derive_missing_logo(db::Connection& c, const std::filesystem::path& data_dir);

}  // namespace tovrin::logo
