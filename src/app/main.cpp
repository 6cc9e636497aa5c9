// build/tovrin: the desktop application.
#include "app/startup.hpp"
#include "util/startup_trace.hpp"

int main(int argc, char** argv) {
    tovrin::startup_mark("main");
    // The very first step: a restarted process waits for the one it replaces to end.
    tovrin::honour_restart_delay();
    return tovrin::run_window_shell(argc, argv);
}
