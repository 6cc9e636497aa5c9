/*
 * Converts a Manifest to JSON and back, and holds the rules for its names, sizes and checksums.
 * Reading takes two calls: parse_manifest checks only structure and types, so validate_manifest
 * must follow before the values are used. The backup writer applies entry_name_problem too, which
 * makes it refuse names that a reader would reject. One UTF-8 decoder serves both the conversion
 * of names to text and the check of their characters.
 */
#include "backup/manifest.hpp"

#include <set>

#include <fmt/format.h>

#include "util/app_error.hpp"
#include "util/strict_json.hpp"
#include "util/text.hpp"

namespace tovrin::backup {

namespace {

// Decodes one UTF-8 sequence at i; answers its length, or 0 for an invalid sequence.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and fail
    // the comparisons. The caller must keep i below the size.
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and this also keeps the loop below
    // within bounds.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC, the euro sign.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // min rejects overlong forms: C0 AF would decode to 0x2F, a slash, but two bytes must give at
    // least 0x80. Surrogates and values past the end of Unicode are no characters either.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Accepts both ways the JSON library stores whole numbers. A negative number is a bad value, while
// a float such as 1.0 is a bad type.
std::uint64_t json_as_u64(const Json& v, std::string_view what) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= 0) return static_cast<std::uint64_t>(i);
        throw JsonReadError(fmt::format("invalid value for `{}`: integer `{}`, expected u64", what, i));
    }
    throw JsonReadError(fmt::format("invalid type for `{}`: {}, expected u64", what, describe_json_value(v)));
}

Json manifest_to_json(const Manifest& m) {
    Json files = Json::array();
    for (const auto& f : m.files) {
        Json e = Json::object();
        e["path"] = f.path;
        e["sha256"] = f.sha256;
        e["size"] = f.size;
        files.push_back(std::move(e));
    }
    Json o = Json::object();
    o["format"] = m.format;
    o["app_version"] = m.app_version;
    o["schema_version"] = m.schema_version;
    o["created_at"] = m.created_at;
    o["files"] = std::move(files);
    return o;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp;
        std::size_t n = decode_utf8(bytes, i, cp);
        if (n == 0) {
            // U+FFFD in UTF-8. Only one byte is skipped, so the cut-off sequence E2 82 gives two
            // of them and a valid character right after it survives.
            out += "\xEF\xBF\xBD";
            i += 1;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string path_text(const std::filesystem::path& p) { return lossy_utf8(p.native()); }

std::string hex_lower(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: 0x4F becomes "4f".
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0x0F]);
    }
    return out;
}

std::string serialize_manifest(const Manifest& m) {
    // nlohmann's pretty form: two spaces, ": ", "[]" for an empty array, no final line break;
    // strings escape only '"', '\\' and control characters, everything else as UTF-8.
    try {
        // The strict handler throws on invalid UTF-8 instead of writing it.
        return manifest_to_json(m).dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& e) {
        // The library's messages start with a bracketed identifier; the user gets what follows "]
        // ", or the whole text if there is none.
        std::string what = e.what();
        auto pos = what.find("] ");
        throw AppError(pos == std::string::npos ? what : what.substr(pos + 2));
    }
}

Manifest parse_manifest(std::string_view bytes) {
    Json doc = parse_json_strict(bytes);
    RecordReader r(doc, "Manifest");
    Manifest m;
    m.format = r.text("format");
    m.app_version = r.text("app_version");
    m.schema_version = r.i64("schema_version");
    m.created_at = r.text("created_at");
    const Json& files = r.value("files");
    if (!files.is_array()) {
        throw JsonReadError(fmt::format("invalid type for `files`: {}, expected a sequence", describe_json_value(files)));
    }
    m.files.reserve(files.size());
    for (const Json& f : files) {
        RecordReader fr(f, "ManifestFile");
        ManifestFile mf;
        mf.path = fr.text("path");
        mf.sha256 = fr.text("sha256");
        mf.size = json_as_u64(fr.value("size"), "size");
        m.files.push_back(std::move(mf));
    }
    return m;
}

// Gives the first reason found. The length is in bytes and is tested first, which also makes
// front() valid below.
std::optional<std::string> entry_name_problem(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return std::string("empty or too long");
    bool unsafe = name.front() == '/';
    for (std::size_t i = 0; i < name.size() && !unsafe;) {
        char32_t cp;
        std::size_t n = decode_utf8(name, i, cp);
        if (n == 0) {
            // Not text: counts as U+FFFD, which is no control character.
            i += 1;
            continue;
        }
        // The range 127 to 159 is DEL and the second block of control characters. They are tested
        // as decoded characters, since the same byte values also occur inside ordinary UTF-8
        // letters.
        if (cp == '\\' || cp == ':' || cp < 32 || (cp >= 127 && cp <= 159)) unsafe = true;
        i += n;
    }
    if (unsafe) return std::string("absolute, backslash, colon or control character");
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // "assets//a" has an empty middle part and "assets/" an empty last one, so both fail here.
        // Windows drops a final space or dot, which would let two different names meet in one
        // file. The test for empty must stay first, as back() needs a character.
        if (part.empty() || part == "." || part == ".." || part.back() == ' ' || part.back() == '.') {
            return std::string("path traversal or invalid component");
        }
        parts.push_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (name == kDatabaseEntry) return std::nullopt;
    // At least two parts, so a bare "assets" is refused. The manifest's own name matches neither
    // rule and cannot be listed as a file.
    if (parts.size() >= 2 && (parts[0] == "assets" || parts[0] == "archive" || parts[0] == "fonts")) return std::nullopt;
    return std::string("not a Tovrin data file");
}

void check_backup_entry_name(std::string_view name) {
    if (auto reason = entry_name_problem(name)) fail("Unsafe file name in the backup ({}): {}", *reason, tovrin::quoted(name));
}

void validate_manifest(const Manifest& m) {
    // Format and version come before the files, so a backup from a newer version gets the advice
    // to update rather than a complaint about one of its entries.
    if (m.format != kBackupFormat) fail("Unsupported backup format {}", tovrin::quoted(m.format));
    if (m.schema_version > kCurrentSchemaVersion) {
        fail("This backup was made by a newer version of Tovrin (database version {}, this app supports up to {}). "
             "Update Tovrin first.",
             m.schema_version, kCurrentSchemaVersion);
    }
    if (m.schema_version < 1) fail("The backup has no valid database version");
    if (m.files.size() > kMaxFiles) fail("The backup lists too many files");
    // Holds views into m.files, which stays unchanged here. Names are compared byte by byte, so
    // "fonts/A" and "fonts/a" are two files.
    std::set<std::string_view> seen;
    std::uint64_t total = 0;
    bool has_database = false;
    for (const auto& f : m.files) {
        check_backup_entry_name(f.path);
        if (!seen.insert(f.path).second) fail("The backup lists {} twice", tovrin::quoted(f.path));
        if (f.size > kMaxFileBytes) fail("{} is larger than the allowed size", tovrin::quoted(f.path));
        // 64 digits are the 32 bytes of a SHA-256. Upper case passes too, although hex_lower
        // writes lower case.
        bool hex = f.sha256.size() == 64;
        for (char c : f.sha256) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) hex = false;
        }
        if (!hex) fail("{} has an invalid checksum in the manifest", tovrin::quoted(f.path));
        total = saturating_add(total, f.size);
        if (f.path == kDatabaseEntry) has_database = true;
    }
    // Eight files of exactly 8 GiB, the database among them, make 64 GiB and pass; one byte more
    // is refused.
    if (total > kMaxTotalBytes) fail("The backup is larger than the allowed size");
    if (!has_database) fail("The backup contains no database");
}

}  // namespace tovrin::backup
