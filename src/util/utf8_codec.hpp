#pragma once
// Code-point level UTF-8 work: decoding one scalar value, appending one, and the Unicode
// White_Space property.
#include <cstddef>
#include <string>
#include <string_view>

namespace tovrin {

// Decodes the scalar value at s[i]; answers its length in bytes, or 0 when the bytes there are
// not well-formed UTF-8 (cp is then unspecified).
std::size_t utf8_decode_at(std::string_view s, std::size_t i, char32_t& cp);

// Appends the UTF-8 form of a scalar value (surrogates and values past U+10FFFF become U+FFFD).
void utf8_append(std::string& out, char32_t cp);

// Replaces every ill-formed sequence by U+FFFD.
std::string utf8_sanitize(std::string_view s);

bool is_unicode_white_space(char32_t c);

}  // namespace tovrin
