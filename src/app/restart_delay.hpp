#pragma once
// TOVRIN_RESTART_DELAY_MS: how long a restarted process waits for the one it replaces to end.
#include <chrono>
#include <optional>
#include <string_view>

namespace tovrin {

inline constexpr std::chrono::milliseconds kMaxRestartDelay{10'000};

// The delay a value asks for: white space trimmed at both ends, then at most one "+" and one or
// more ASCII digits forming an unsigned 64-bit number, capped at 10 s. Nothing for anything else
// (a sign alone, "-5", "1.5", "12ms", an overflow, text that is not UTF-8).
std::optional<std::chrono::milliseconds> parse_restart_delay(std::string_view value);

// Reads the variable and, when it is set as valid UTF-8 text, removes it from the environment so
// that no later process inherits it. Answers the delay it asks for (zero when unusable or absent).
std::chrono::milliseconds take_restart_delay();

// take_restart_delay(), then sleeps that long. Answers the delay slept.
std::chrono::milliseconds honour_restart_delay();

}  // namespace tovrin
