#pragma once
// A developer's timing of the window's start: when TOVRIN_STARTUP_TRACE is set, each mark prints
// "startup-trace <epoch ms> <what>" to stderr, so that a script can line the native steps up with
// the page's own clock (performance.timeOrigin is in epoch milliseconds too). Otherwise nothing.
#include <string_view>

namespace tovrin {

bool startup_trace_enabled();

// Prints the mark with the current wall-clock time (only when enabled).
void startup_mark(std::string_view what);

}  // namespace tovrin
