#pragma once
// The backup file's manifest, its JSON form, and the rules every reader applies to a backup:
// entry names, limits and the listed files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin::backup {

inline constexpr std::string_view kBackupFormat = "tovrin.backup.v1";
inline constexpr std::string_view kAppVersion = TOVRIN_VERSION;
inline constexpr std::int64_t kCurrentSchemaVersion = 12;

inline constexpr std::uint64_t kMaxZipEntries = 200'001;
inline constexpr std::uint64_t kMaxManifestBytes = 33'554'432;
inline constexpr std::uint64_t kMaxFiles = 200'000;
inline constexpr std::size_t kMaxNameBytes = 512;
inline constexpr std::uint64_t kMaxFileBytes = 8'589'934'592ull;
inline constexpr std::uint64_t kMaxTotalBytes = 68'719'476'736ull;
inline constexpr std::size_t kCopyChunk = 65'536;

inline constexpr std::string_view kDatabaseEntry = "tovrin.db";
inline constexpr std::string_view kManifestEntry = "manifest.json";

struct ManifestFile {
    std::string path;
    std::string sha256;
    std::uint64_t size = 0;
};

struct Manifest {
    std::string format;
    std::string app_version;
    std::int64_t schema_version = 0;
    std::string created_at;
    std::vector<ManifestFile> files;
};

// Pretty JSON, two spaces per level, no line break at the end.
std::string serialize_manifest(const Manifest& m);

// Parses "manifest.json": every key required, repeats refused, unknown keys ignored.
// Throws AppError with the JSON reader's description.
Manifest parse_manifest(std::string_view bytes);

// The reader's checks of a parsed manifest; throws AppError with the sentence.
void validate_manifest(const Manifest& m);

// Why an entry name is not acceptable ("empty or too long" ...), or nothing.
std::optional<std::string> entry_name_problem(std::string_view name);
// Throws "Unsafe file name in the backup ({reason}): {quoted name}".
void check_backup_entry_name(std::string_view name);

// Valid UTF-8 of arbitrary bytes: every invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// A path as text, U+FFFD for what cannot be converted.
std::string path_text(const std::filesystem::path& p);

// Two lower-case hexadecimal digits per byte.
std::string hex_lower(const unsigned char* data, std::size_t size);

// Adds the sum, saturating at the largest unsigned 64-bit value.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t s = a + b;
    return s < a ? ~std::uint64_t{0} : s;
}

}  // namespace tovrin::backup
