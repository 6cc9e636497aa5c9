/*
 * Reads a start-up delay from the environment, removes the variable and sleeps; an unusable value
 * counts as zero, so the caller just goes on without waiting.
 */
#include "app/restart_delay.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "util/text.hpp"

namespace tovrin {

std::optional<std::chrono::milliseconds> parse_restart_delay(std::string_view value) {
    if (!is_valid_utf8(value)) return std::nullopt;
    const std::string text = trim(value);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t n = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently: with n at
        // 1844674407370955161 a digit 5 still fits, while a 6 lowers the bound to
        // 1844674407370955160 and the value is refused.
        if (n > (kMax - d) / 10) return std::nullopt;  // past 2^64 - 1
        n = n * 10 + d;
    }
    // Large values that fit are capped, not refused: 20000 gives 10000 ms.
    return std::chrono::milliseconds(std::min<std::uint64_t>(n, kMaxRestartDelay.count()));
}

std::chrono::milliseconds take_restart_delay() {
    const char* v = std::getenv("TOVRIN_RESTART_DELAY_MS");
    if (v == nullptr) return {};
    // Copied because unsetenv may invalidate the pointer getenv returned.
    const std::string value = v;
    if (!is_valid_utf8(value)) return {};  // not text: left as it is
    ::unsetenv("TOVRIN_RESTART_DELAY_MS");
    return parse_restart_delay(value).value_or(std::chrono::milliseconds(0));
}

std::chrono::milliseconds honour_restart_delay() {
    const auto delay = take_restart_delay();
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    return delay;
}

}  // namespace tovrin
