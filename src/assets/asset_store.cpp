/*
 * Puts images and named files into the asset folder and turns paths given by callers into checked
 * locations there. Both ways of writing answer a path relative to the data folder, which
 * resolve_asset_path accepts again later. Resolving follows links on the store and the candidate
 * before comparing them, and portable_asset_path builds on that result to get back to the relative
 * form.
 */
#include "assets/asset_store.hpp"

#include <cstring>
#include <system_error>

#include <openssl/rand.h>

#include "util/app_error.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin {

fs::path ensure_asset_folder(const fs::path& data_dir) {
    fs::path dir = data_dir / kAssetFolder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw AppError(io_error_text(ec));
    return dir;
}

AssetImageKind sniff_asset_image(const void* data, std::size_t size) {
    static const unsigned char kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kJpeg[3] = {0xFF, 0xD8, 0xFF};
    // Each size test guards its memcmp, so short or empty data falls through to the error.
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return {"png", "image/png"};
    if (size >= 3 && std::memcmp(data, kJpeg, 3) == 0) return {"jpg", "image/jpeg"};
    throw AppError("Use a PNG or JPEG image");
}

bool is_valid_asset_name(std::string_view name) {
    // Refusing a leading dot rules out ".", ".." and hidden files; the character set below leaves
    // out both kinds of slash.
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string write_asset_file(const fs::path& data_dir, std::string_view name, const void* data, std::size_t size) {
    if (!is_valid_asset_name(name)) fail("Invalid asset name: {}", name);
    fs::path dir = ensure_asset_folder(data_dir);
    fs::path target = dir / std::string(name);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken. An existing
    // file is not compared with the given bytes, which are then dropped.
    bool exists = fs::exists(fs::symlink_status(target, ec));
    if (!exists) write_file_atomically(target, data, size);
    return std::string(kAssetFolder) + "/" + std::string(name);
}

// Characters outside the set are dropped, not replaced: "Logo: Main" becomes "logomain". The
// result may be empty.
std::string asset_kind_slug(std::string_view kind) {
    std::string out;
    for (char c : kind) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (keep) out += c;
    }
    return to_lower_ascii(out);
}

namespace {

std::string random_uuid_hex() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw AppError("Could not generate a random asset id");
    // Overwrites the top four bits: 0xA7 becomes 0x47. The line below sets the top two bits in the
    // same way, so 0xFF becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
    return out;
}

// Compares whole components, so a name such as "a..b" is accepted.
bool has_dotdot(const fs::path& p) {
    for (const auto& part : p) {
        if (part == "..") return true;
    }
    return false;
}

// True when `inner` lies strictly below `outer` (both canonical).
bool strictly_inside(const fs::path& outer, const fs::path& inner) {
    // Walks both paths by component, so "/d/assets-old" does not count as inside "/d/assets", as
    // it would in a plain text prefix test.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *o != *i) return false;
    }
    for (; i != inner.end(); ++i) {
        if (!i->empty()) return true;  // at least one further, non-empty component
    }
    return false;
}

}  // namespace

std::string store_asset_image(const fs::path& data_dir, std::string_view kind, const std::vector<std::uint8_t>& bytes) {
    // Runs before the folder is touched, so refused data leaves nothing behind. The extension
    // comes from the bytes, not from the caller.
    AssetImageKind k = sniff_asset_image(bytes);
    fs::path dir = ensure_asset_folder(data_dir);
    std::string name = asset_kind_slug(kind) + "-" + random_uuid_hex() + "." + k.ext;
    write_file_atomically(dir / name, bytes);
    return std::string(kAssetFolder) + "/" + name;
}

fs::path resolve_asset_path(const fs::path& data_dir, std::string_view path) {
    if (is_blank(path)) throw AppError("Asset path is empty");
    fs::path given{std::string(path)};
    if (has_dotdot(given)) throw AppError("Asset path must not contain '..'");
    // A relative path starts at the data folder, not at the store, so it needs its "assets/"
    // prefix.
    fs::path candidate = given.is_absolute() ? given : data_dir / given;
    std::error_code ec;
    fs::path store = fs::canonical(data_dir / kAssetFolder, ec);
    if (ec) fail("Asset store is unavailable: {}", io_error_text(ec));
    // canonical fails for a path that does not exist, so a missing asset ends here with an error.
    fs::path resolved = fs::canonical(candidate, ec);
    if (ec) fail("Could not open asset {}: {}", path, io_error_text(ec));
    if (!strictly_inside(store, resolved)) throw AppError("Asset path is outside the asset store");
    return resolved;
}

std::string portable_asset_path(const fs::path& data_dir, std::string_view path) {
    fs::path resolved = resolve_asset_path(data_dir, path);
    std::error_code ec;
    fs::path base = fs::canonical(data_dir, ec);
    if (ec) throw AppError(io_error_text(ec));
    // Being inside the store does not prove this: if the asset folder is a link to somewhere else,
    // the resolved file lies outside the data folder.
    if (!strictly_inside(base, resolved)) throw AppError("prefix not found");
    fs::path rel = resolved.lexically_relative(base);
    std::string out;
    for (const auto& part : rel) {
        if (part.empty()) continue;
        if (!out.empty()) out += '/';
        out += part.string();
    }
    return out;
}

}  // namespace tovrin
