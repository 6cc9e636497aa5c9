/*
 * Examines and rewrites text held as bytes, keeping no state between calls. The Unicode-aware
 * functions walk the string with utf8_decode_at and move on by the length it answers; a 0 marks an
 * ill-formed byte, where the walk must stop or step one byte itself, or it would never end. The
 * case, percent and number functions look at single bytes and need no decoding.
 */
#include "util/text.hpp"

#include "util/utf8_codec.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace tovrin {


bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = utf8_decode_at(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// An ill-formed byte counts as one character, so the bytes 61 FF 62 give 3.
std::size_t utf8_length(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = utf8_decode_at(s, i, cp);
        i += n == 0 ? 1 : n;
        ++count;
    }
    return count;
}

// Skips leading white space, then scans forward and moves end past each character worth keeping.
// In " a b " start is 1 and end stops at 4, which leaves "a b"; all-blank text leaves end at start
// and answers an empty string.
std::string trim(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        char32_t cp;
        std::size_t n = utf8_decode_at(s, start, cp);
        if (n == 0 || !is_unicode_white_space(cp)) break;
        start += n;
    }
    std::size_t end = start;
    std::size_t i = start;
    while (i < s.size()) {
        char32_t cp;
        std::size_t n = utf8_decode_at(s, i, cp);
        // An ill-formed byte counts as content, so it is kept even at the very end.
        if (n == 0) { i += 1; end = i; continue; }
        i += n;
        if (!is_unicode_white_space(cp)) end = i;
    }
    return std::string(s.substr(start, end - start));
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

std::string to_upper_ascii(std::string_view s) {
    std::string out(s);
    for (auto& c : out) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string to_lower_ascii(std::string_view s) {
    std::string out(s);
    for (auto& c : out) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) { return to_lower_ascii(a) == to_lower_ascii(b); }

std::string percent_decode(std::string_view s) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the text: "%41" becomes "A", while "%4" is copied as it
        // stands. Decoded bytes are not scanned again, so "%2541" gives "%41".
        if (s[i] == '%' && i + 2 < s.size()) {
            int h = hex(s[i + 1]), l = hex(s[i + 2]);
            if (h >= 0 && l >= 0) {
                out.push_back(static_cast<char>(h * 16 + l));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string percent_encode(std::string_view s) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up format as two hex digits: "é" gives %C3%A9.
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = utf8_decode_at(s, i, cp);
        if (n == 0) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(s[i]));
            i += 1;
            continue;
        }
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
                } else {
                    out.append(s.substr(i, n));
                }
        }
        i += n;
    }
    out += "\"";
    return out;
}

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate as a negative number, whose range is one larger.
    constexpr std::int64_t kMin = INT64_MIN;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        int d = c - '0';
        // Tested before multiplying, because signed overflow is undefined. After the digits
        // 922337203685477580 a further 8 still fits and a 9 is refused.
        if (value < kMin / 10 || (value == kMin / 10 && d > -(kMin % 10))) return std::nullopt;
        value = value * 10 - d;
    }
    if (negative) return value;
    // Reached by 9223372036854775808 without a minus sign; negating it would overflow.
    if (value == kMin) return std::nullopt;
    return -value;
}

}  // namespace tovrin
