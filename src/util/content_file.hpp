#pragma once
// Files named by their content (archived PDFs, user fonts): reading one back with the error
// kept apart, and checking a stored one against the bytes it must hold.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace tovrin {

// Reads a whole file into `out`; answers the system's error (out is then empty).
std::error_code read_whole_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out);

// Whether a regular file at `path` holds exactly `size` bytes whose SHA-256 is `sha256_hex`.
// Any failure to read it counts as "no".
bool content_file_matches(const std::filesystem::path& path, std::uint64_t size, std::string_view sha256_hex);

}  // namespace tovrin
