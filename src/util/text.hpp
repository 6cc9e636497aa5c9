#pragma once
// UTF-8 text helpers shared by the core: trimming by Unicode White_Space, validation,
// percent-decoding and quoting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

bool is_valid_utf8(std::string_view s);
// Removes leading and trailing characters with the Unicode White_Space property.
std::string trim(std::string_view s);
bool is_blank(std::string_view s);  // empty after trimming
std::string to_upper_ascii(std::string_view s);
std::string to_lower_ascii(std::string_view s);
bool iequals_ascii(std::string_view a, std::string_view b);
// Decodes %XX escapes (a malformed escape stays as written); '+' is not a space.
std::string percent_decode(std::string_view s);
// Encodes everything but unreserved characters (A-Z a-z 0-9 - _ . ~).
std::string percent_encode(std::string_view s);
// A name as a string literal: in double quotes, with \" \\ and escapes for control characters.
std::string quoted(std::string_view s);
// Number of Unicode code points (for valid UTF-8).
std::size_t utf8_length(std::string_view s);

// A decimal integer with an optional leading "+" or "-" that fits a signed 64-bit number;
// nothing for a lone sign, an empty text, any other character or an overflow.
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

}  // namespace tovrin
