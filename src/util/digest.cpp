/*
 * Computes SHA-256 digests as lower-case hex and turns bytes into base64 and back. The one-shot
 * sha256_hex runs the same Sha256 object that streamed callers use: construct, update as data
 * arrives, then hex_digest once, because that finalises the OpenSSL context and nothing here
 * initialises it again. base64_encode pads its last group, and base64_decode expects that padding
 * and no line breaks.
 */
#include "util/digest.hpp"

#include <openssl/evp.h>

#include "util/app_error.hpp"

namespace tovrin {

namespace {
std::string to_hex(const unsigned char* d, unsigned n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (unsigned i = 0; i < n; ++i) {
        // The high half comes first, so byte 0x0a becomes "0a".
        out.push_back(digits[d[i] >> 4]);
        out.push_back(digits[d[i] & 15]);
    }
    return out;
}
}  // namespace

std::string sha256_hex(const void* data, std::size_t size) {
    Sha256 h;
    h.update(data, size);
    return h.hex_digest();
}

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr); }
Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }
void Sha256::update(const void* data, std::size_t size) { EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, size); }
std::string Sha256::hex_digest() {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    // Finalising sets n to the digest's real length, 32 bytes here, so to_hex gives 64 characters.
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), d, &n);
    return to_hex(d, n);
}

bool is_sha256_hex(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string base64_encode(const void* data, std::size_t size) {
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string out;
    // Each started group of three bytes takes four characters: size 4 gives (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    // Adding to i, rather than subtracting from size, avoids unsigned wrap-around for sizes below
    // 2.
    for (; i + 2 < size; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes: 4D 61 6E gives 19, 22, 5, 46, or
        // "TWFu".
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out.push_back(tbl[(v >> 18) & 63]);
        out.push_back(tbl[(v >> 12) & 63]);
        out.push_back(tbl[(v >> 6) & 63]);
        out.push_back(tbl[v & 63]);
    }
    if (i + 1 == size) {
        // One byte left over fills two characters, zero bits at the end: 4D gives "TQ==".
        unsigned v = p[i] << 16;
        out.push_back(tbl[(v >> 18) & 63]);
        out.push_back(tbl[(v >> 12) & 63]);
        out += "==";
    } else if (i + 2 == size) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8);
        out.push_back(tbl[(v >> 18) & 63]);
        out.push_back(tbl[(v >> 12) & 63]);
        out.push_back(tbl[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::vector<std::uint8_t> base64_decode(std::string_view text) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (text.size() % 4 != 0) throw AppError("Invalid base64 data");
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int a = val(text[i]), b = val(text[i + 1]);
        bool last = i + 4 == text.size();
        // -2 marks padding, allowed in the last group alone; elsewhere '=' goes through val and
        // becomes -1, which is refused.
        int c = text[i + 2] == '=' && last ? -2 : val(text[i + 2]);
        int d = text[i + 3] == '=' && last ? -2 : val(text[i + 3]);
        // The last condition refuses a character after padding, as in "TQ=A".
        if (a < 0 || b < 0 || c == -1 || d == -1 || (c == -2 && d != -2)) throw AppError("Invalid base64 data");
        unsigned v = (static_cast<unsigned>(a) << 18) | (static_cast<unsigned>(b) << 12) |
                     (c >= 0 ? static_cast<unsigned>(c) << 6 : 0) | (d >= 0 ? static_cast<unsigned>(d) : 0);
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (c >= 0) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (d >= 0) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace tovrin
