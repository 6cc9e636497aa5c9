#pragma once
// Stored image paths in their portable form: "assets/{file name}", relative to the application
// data folder. Older absolute paths inside the asset store are rewritten once at start-up.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"

namespace tovrin::db {

// "assets" followed by "/{component}" for every component below the asset root when the text,
// read as a path, lies inside "{data_dir}/assets" (compared by components, without touching the
// disk); otherwise the text unchanged.
std::string normalize_stored_image_path(std::string_view stored, const std::filesystem::path& data_dir);

// Every (id, text) pair a prepared "SELECT id, col ..." yields.
std::vector<std::pair<std::int64_t, std::string>> load_image_path_rows(Statement& query);

// Rewrites app_settings.logo_path and signature_path, invoices.signature_path and the logoPath
// and signaturePath keys of invoices.vendor_snapshot, in one transaction: all or nothing.
// Rows that need no change are not written. Throws DbError.
void fix_stored_image_paths(Connection& c, const std::filesystem::path& data_dir);

}  // namespace tovrin::db
