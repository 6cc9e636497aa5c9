#pragma once
// The image asset store: the folder "assets" in the application data folder. Files are written
// atomically and never overwritten; the database names them by the portable stored path
// "assets/{file name}". Paths that come from the page are resolved and must stay inside the store.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

namespace fs = std::filesystem;

inline constexpr const char* kAssetFolder = "assets";

// The store folder, created (with missing parents) when absent; AppError with the system's message.
fs::path ensure_asset_folder(const fs::path& data_dir);

struct AssetImageKind {
    const char* ext;   // "png" or "jpg"
    const char* mime;  // "image/png" or "image/jpeg"
};
// PNG or JPEG by magic bytes; AppError "Use a PNG or JPEG image" otherwise.
AssetImageKind sniff_asset_image(const void* data, std::size_t size);
inline AssetImageKind sniff_asset_image(const std::vector<std::uint8_t>& b) { return sniff_asset_image(b.data(), b.size()); }

// Whether a file name is one the store accepts: non-empty, not starting with ".", only a-z 0-9 . _ -.
bool is_valid_asset_name(std::string_view name);

// Writes a file of the store under `name` and answers "assets/{name}". The name is checked
// ("Invalid asset name: {name}"). An existing file of that name is left untouched. The bytes go to a
// temporary sibling first and are renamed into place, so an interrupted write never leaves a
// broken file under the final name.
std::string write_asset_file(const fs::path& data_dir, std::string_view name, const void* data, std::size_t size);
inline std::string write_asset_file(const fs::path& data_dir, std::string_view name, const std::vector<std::uint8_t>& b) {
    return write_asset_file(data_dir, name, b.data(), b.size());
}

// "{kind}" reduced to ASCII letters, digits, "_" and "-", lower-cased.
std::string asset_kind_slug(std::string_view kind);

// Stores a new PNG or JPEG as "{kind}-{random id}.{ext}" and answers its stored path.
std::string store_asset_image(const fs::path& data_dir, std::string_view kind, const std::vector<std::uint8_t>& bytes);

// The canonical absolute path of an existing file inside the store, for a stored path or an
// absolute one. Refuses a blank path, any ".." component, and anything that after following
// links is not strictly inside the store (the store folder itself included).
fs::path resolve_asset_path(const fs::path& data_dir, std::string_view path);

// The stored path "assets/{name}" of a file of the store given by stored or absolute path.
std::string portable_asset_path(const fs::path& data_dir, std::string_view path);

}  // namespace tovrin
