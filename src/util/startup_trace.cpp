/*
 * Prints wall-clock marks to stderr for timing the start, when the environment asks for it.
 */
#include "util/startup_trace.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tovrin {

bool startup_trace_enabled() {
    // Looked up once; later changes to the variable have no effect.
    static const bool enabled = std::getenv("TOVRIN_STARTUP_TRACE") != nullptr;
    return enabled;
}

void startup_mark(std::string_view what) {
    if (!startup_trace_enabled()) return;
    using namespace std::chrono;
    const double ms = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "startup-trace %.3f %.*s\n", ms, static_cast<int>(what.size()), what.data());
}

}  // namespace tovrin
