#pragma once
// Process start and the start-up sequence.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "commands/app_state.hpp"

namespace tovrin {

inline constexpr const char* kAppIdentifier = "com.kelmarcis.tovrin";

// How a fatal start-up failure reaches the user: the window shows a native dialog, the host
// and the tests only print.
class StartupReporter {
public:
    virtual ~StartupReporter() = default;
    virtual void show_fatal(const std::string& title, const std::string& text) = 0;
};

// Prints "Tovrin could not start: {message}" to stderr and shows the dialog (unless
// TOVRIN_SELFTEST_OUT is set: an unattended run must not wait for anyone).
void report_startup_failure(StartupReporter* reporter, const std::string& message,
                            const std::optional<std::filesystem::path>& folder);

// The per-user folders: $XDG_CONFIG_HOME/<id> and $XDG_DATA_HOME/<id>. Throw AppError.
std::filesystem::path resolve_data_dir();
std::filesystem::path resolve_local_data_dir();

// The start-up sequence. Answers the application state, or nothing after a fatal step (which
// it has reported). `reporter` may be null (print only).
std::shared_ptr<AppState> setup_app(StartupReporter* reporter);

// The window layer's main (src/shell): builds the window, runs setup_app from its start-up hook
// and the event loop; answers the exit code. `restarted`: the process waited out a restart delay,
// so the instance it replaces may still be ending.
int run_window_shell(int argc, char** argv, bool restarted);

}  // namespace tovrin
