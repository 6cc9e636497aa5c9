#pragma once
// The library of user fonts for the three licensed faces: files stored under their content
// name in the "fonts" folder of the local data folder, rows in `user_fonts`. A font that an
// invoice names is only ever hidden, never deleted.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

inline constexpr std::array<std::string_view, 3> kUserFontFaces = {"Now", "Gotham", "Open Sauce One"};

// One row of `user_fonts`.
struct UserFont {
    std::int64_t id = 0;
    std::string face;
    std::string family_name;
    std::string full_name;
    std::string style_name;
    std::int64_t weight = 400;
    std::string style;
    std::string sha256;
    std::string file_name;
    std::string format;
    std::int64_t size = 0;
    std::int64_t fs_type = 0;
    bool has_rupee = false;
    std::string licence_ack_at;
    std::string imported_at;
    bool hidden = false;
};

// The 16 columns in their order, for every SELECT that reads rows with read_user_font_row.
extern const char* const kUserFontColumns;
UserFont read_user_font_row(const db::Row& r);
Json user_font_json(const UserFont& f);

// The name the user's file had, cleaned for storing: the part after the last "/" or "\", no
// control characters, at most 120 characters, "font" when nothing but white space is left.
std::string sanitize_font_file_name(std::string_view name);

// <local data folder>/fonts/<hash>.otf or .ttf; "The stored font hash is malformed".
std::filesystem::path font_file_path(const std::filesystem::path& local_data_dir, std::string_view sha256,
                                     std::string_view format);

// Header readings of import_font: "x-weight must be a number", "x-style must be normal or
// italic"; the licence counts only as exactly "true".
std::optional<std::uint16_t> parse_weight_header(const std::optional<std::string>& value);
std::optional<std::string> parse_style_header(const std::optional<std::string>& value);
bool parse_licence_header(const std::optional<std::string>& value);

struct FontImport {
    std::vector<std::uint8_t> bytes;
    std::string face;
    std::optional<std::uint16_t> weight;
    std::optional<std::string> style;
    bool licence_confirmed = false;
    std::string file_name = "font";  // as the front end sent it; cleaned when stored
};

// Checks, stores and records one font; answers the stored row.
UserFont import_user_font(db::Connection& c, const std::filesystem::path& local_data_dir, const FontImport& in);

std::optional<UserFont> load_font_row(db::Connection& c, std::int64_t id);

// Retires one font inside the caller's transaction: hidden when an invoice names it, else
// deleted; answers the path of a file to delete once the transaction has committed.
std::optional<std::filesystem::path> remove_font_row(db::Connection& c, std::int64_t id,
                                                     const std::filesystem::path& local_data_dir);

struct FontRemoval {
    bool deleted = false;
    bool hidden = false;
};
FontRemoval remove_user_font(db::Connection& c, const std::filesystem::path& local_data_dir, std::int64_t id);
Json font_removal_json(const FontRemoval& r);

std::vector<UserFont> list_user_fonts(db::Connection& c, bool include_hidden);

// The stored file of a content name, checked against it.
std::vector<std::uint8_t> read_user_font_bytes(db::Connection& c, const std::filesystem::path& local_data_dir,
                                               const std::string& sha256);

}  // namespace tovrin
