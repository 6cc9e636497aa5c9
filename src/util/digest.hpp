#pragma once
// SHA-256 and base64.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Lower-case hexadecimal SHA-256 of bytes: the content name of archived and stored files.
std::string sha256_hex(const void* data, std::size_t size);
inline std::string sha256_hex(std::string_view s) { return sha256_hex(s.data(), s.size()); }
inline std::string sha256_hex(const std::vector<std::uint8_t>& v) { return sha256_hex(v.data(), v.size()); }

// Incremental SHA-256 for streamed data.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    void update(const void* data, std::size_t size);
    std::string hex_digest();

private:
    void* ctx_;
};

bool is_sha256_hex(std::string_view s);  // 64 lower-case hexadecimal characters

std::string base64_encode(const void* data, std::size_t size);
inline std::string base64_encode(const std::vector<std::uint8_t>& v) { return base64_encode(v.data(), v.size()); }
// Standard alphabet with padding; throws AppError "Invalid base64 data" on malformed input.
std::vector<std::uint8_t> base64_decode(std::string_view text);

}  // namespace tovrin
