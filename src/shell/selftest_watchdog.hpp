#pragma once
// The native side of the self-test: when TOVRIN_SELFTEST_OUT names a report file, the process
// must end on its own even if the page never loads or never reports.
#include <functional>

namespace tovrin::shell {

// Seconds from the window's start after which a self-test without a report ends the process.
// The page's own watchdog (120 s from its runner's start) normally fires first and reports.
inline constexpr unsigned kSelftestWatchdogSeconds = 170;

// Whether this process runs the self-test (TOVRIN_SELFTEST_OUT set and not empty).
bool selftest_enabled();

// In self-test mode, arms a timer on the event loop that writes what it knows to standard error
// and calls `end` (which ends the process with exit code 1). Does nothing otherwise.
void arm_selftest_watchdog(std::function<void()> end);

}  // namespace tovrin::shell
