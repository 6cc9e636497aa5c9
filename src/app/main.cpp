// build/tovrin: the desktop application.
#include "app/restart_delay.hpp"
#include "app/startup.hpp"
#include "util/startup_trace.hpp"

int main(int argc, char** argv) {
    tovrin::startup_mark("main");
    // The very first step: a restarted process waits for the one it replaces to end.
    const bool restarted = tovrin::honour_restart_delay().count() > 0;
    return tovrin::run_window_shell(argc, argv, restarted);
}
