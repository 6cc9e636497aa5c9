// The self-test watchdog of the window: a report that never comes ends the process with 1.
#if TOVRIN_HAVE_WINDOW
#include "shell/selftest_watchdog.hpp"

#include <glib.h>

#include <cstdlib>
#include <iostream>

namespace tovrin::shell {

bool selftest_enabled() {
    const char* value = std::getenv("TOVRIN_SELFTEST_OUT");
    return value != nullptr && *value != '\0';
}

void arm_selftest_watchdog(std::function<void()> end) {
    if (!selftest_enabled()) return;
    // The timer outlives this call, so the callback is kept on the heap; GLib runs the last lambda
    // to delete it when the timer is removed.
    auto* held = new std::function<void()>(std::move(end));
    // The timer's id is not kept, so nothing here cancels it: a self-test that succeeds has to end
    // the process before the time is up.
    g_timeout_add_seconds_full(
        G_PRIORITY_HIGH, kSelftestWatchdogSeconds,
        [](gpointer data) -> gboolean {
            std::cerr << "self-test: no report after " << kSelftestWatchdogSeconds
                      << " s (the page did not load or did not finish); ending with exit code 1" << std::endl;
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tovrin::shell
#endif
