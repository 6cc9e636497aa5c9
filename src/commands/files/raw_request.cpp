#include "commands/files/raw_request.hpp"

#include "util/app_error.hpp"
#include "util/text.hpp"

namespace tovrin {

std::optional<std::string> optional_header(CommandContext& ctx, std::string_view name) {
    try {
        return ctx.header(name);
    } catch (const AppError&) {
        return std::nullopt;  // the only failure of header() is a missing header
    }
}

std::optional<std::string> optional_text_header(CommandContext& ctx, std::string_view name) {
    if (!optional_header(ctx, name)) return std::nullopt;
    return ctx.text_header(name);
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
        if (value < kMin / 10 || (value == kMin / 10 && d > -(kMin % 10))) return std::nullopt;
        value = value * 10 - d;
    }
    if (negative) return value;
    if (value == kMin) return std::nullopt;
    return -value;
}

}  // namespace tovrin
