// restart_app and reset_all_data: the two changes that take effect at the next start.
#include <unistd.h>

#include <cstring>

#include "commands/command_layer.hpp"
#include "commands/app/detached_spawn.hpp"
#include "util/file_ops.hpp"

namespace tovrin {

namespace {

// Gathers everything the successor needs, starts it, and asks the shell to exit only once that
// succeeded. Any failure before then throws and leaves this process running.
Answer restart_app(CommandContext& ctx) {
    std::filesystem::path exe;
    std::vector<std::string> args;
    std::string argv0;
    try {
        exe = current_executable();
    } catch (const AppError& e) {
        fail("Could not find the application: {}", e.what());
    }
    try {
        auto all = read_file_bytes("/proc/self/cmdline");
        // current_arguments() drops the program name, so it is cut out here: "app\0--x\0" gives
        // "app". The length limit covers data without a zero byte.
        argv0 = std::string(reinterpret_cast<const char*>(all.data()), strnlen(reinterpret_cast<const char*>(all.data()), all.size()));
        args = current_arguments();
    } catch (const AppError& e) {
        fail("Could not restart: {}", e.what());
    }
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) fail("Could not restart: {}", io_error_text(ec));
    // An empty program name falls back to the executable's path.
    ProcessLaunch launch{exe, argv0.empty() ? exe.string() : argv0, args, cwd, {{"TOVRIN_RESTART_DELAY_MS", "1500"}}};
    std::string err = ctx.shell().start_successor(launch);
    if (!err.empty()) fail("Could not restart: {}", err);
    ctx.shell().exit_app(0);
    return nullptr;
}

// Deletes nothing itself and does not end the process; it only leaves the marker file in the data
// folder.
Answer reset_all_data(CommandContext& ctx) {
    write_file_atomically(ctx.dirs().data_dir / "pending_wipe.json", std::string_view("{}"));
    return nullptr;
}

}  // namespace

TOVRIN_COMMAND("restart_app", restart_app);
TOVRIN_COMMAND("reset_all_data", reset_all_data);

}  // namespace tovrin
