/*
 * Opens paths and addresses by starting desktop helper programs. DesktopOpener turns a request
 * into an argument vector for a ProcessLauncher, and PosixProcessLauncher spawns the program and
 * leaves the waiting to a detached thread. Revealing a path tries a gdbus call first and falls
 * back to xdg-open on the parent folder when there is no session bus, when gdbus does not start,
 * or when it ends with a code other than 0. The launcher override for tests is shared state
 * guarded by launcher_mutex.
 */
#include "util/desktop_opener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "util/app_error.hpp"
#include "util/file_ops.hpp"

extern char** environ;

namespace tovrin {

namespace {

std::mutex& launcher_mutex() {
    static std::mutex m;
    return m;
}
// Hold launcher_mutex while using this reference; both users below do.
std::shared_ptr<ProcessLauncher>& launcher_override() {
    static std::shared_ptr<ProcessLauncher> l;
    return l;
}

// A relative path becomes absolute, so that no path can be taken for an option.
std::filesystem::path absolute_form(const std::filesystem::path& path) {
    if (path.is_absolute()) return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    // When the absolute form cannot be worked out, the leading dot still keeps the path from
    // looking like an option: -x becomes ./-x.
    return ec ? std::filesystem::path(".") / path : p;
}

[[noreturn]] void start_failed(const std::error_code& ec) {
    fail("Could not start the file manager: {}", io_error_text(ec));
}

// A scheme is a letter followed by letters, digits, '+', '-' or '.', up to the first colon.
// mailto:a passes, while /tmp/a:b and -x:y fail on their first character, so an accepted address
// cannot be taken for an option.
bool has_scheme(const std::string& url) {
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(url[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

std::error_code PosixProcessLauncher::launch(const std::vector<std::string>& argv, std::function<void(int)> on_exit) {
    // Without a program name, args[0] below would be the closing null pointer.
    if (argv.empty()) return std::make_error_code(std::errc::invalid_argument);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the strings in argv, which outlive the spawn call. The list must end
    // with a null pointer, hence the one extra slot reserved.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Nothing of ours beyond standard output and error reaches the program (a long-lived
    // application holding the single-instance socket or the database would outlive us with it).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new process group, so that a terminal's signals to this program do not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a group numbered after its own process id.
    posix_spawnattr_setpgroup(&attr, 0);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so rc is used here and not errno.
    if (rc != 0) return std::error_code(rc, std::generic_category());

    // launch returns while the child is still running, so the thread owns copies of all it needs.
    // Without the waitpid call a finished child would remain a zombie.
    std::thread([pid, on_exit = std::move(on_exit)] {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        // The exit status has meaning only after a normal exit; a child ended by a signal gives
        // -1.
        int code = (r == pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
        if (on_exit) on_exit(code);
    }).detach();
    return {};
}

std::shared_ptr<ProcessLauncher> default_process_launcher() {
    std::lock_guard<std::mutex> g(launcher_mutex());
    // The caller gets its own shared_ptr, so replacing the override later does not destroy a
    // launcher still in use.
    if (launcher_override()) return launcher_override();
    static std::shared_ptr<ProcessLauncher> real = std::make_shared<PosixProcessLauncher>();
    return real;
}

void set_process_launcher_for_tests(std::shared_ptr<ProcessLauncher> launcher) {
    std::lock_guard<std::mutex> g(launcher_mutex());
    launcher_override() = std::move(launcher);
}

std::string file_uri(const std::filesystem::path& absolute_path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // The bytes are taken as unsigned so that values above 127 index the hex table correctly. A
    // space, 0x20, splits into 2 and 0 and becomes %20.
    for (unsigned char c : absolute_path.native()) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool session_bus_available() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An address in the environment is enough for a yes; no connection is tried.
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    struct stat st {};
    // Otherwise the bus has to exist as a socket named bus in the runtime directory; an ordinary
    // file of that name does not count.
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void open_with_file_manager(ProcessLauncher& launcher, const std::filesystem::path& path) {
    // Only a failure to start is reported. No exit callback is passed, so an error that xdg-open
    // meets later does not come back to the caller.
    if (auto ec = launcher.launch({"xdg-open", absolute_form(path).string()}, nullptr)) start_failed(ec);
}

DesktopOpener::DesktopOpener(std::shared_ptr<ProcessLauncher> launcher, std::function<bool()> has_session_bus)
    : launcher_(std::move(launcher)), has_session_bus_(std::move(has_session_bus)) {}

void DesktopOpener::open_path(const std::filesystem::path& path) { open_with_file_manager(*launcher_, path); }

void DesktopOpener::open_folder_of(const std::filesystem::path& path) {
    std::filesystem::path abs = absolute_form(path);
    std::filesystem::path folder = abs.has_parent_path() ? abs.parent_path() : abs;
    open_with_file_manager(*launcher_, folder);
}

void DesktopOpener::reveal_path(const std::filesystem::path& path) {
    std::filesystem::path abs = absolute_form(path);
    // An empty has_session_bus_ counts as no bus.
    if (!has_session_bus_ || !has_session_bus_()) {
        open_folder_of(abs);
        return;
    }
    // The URI holds no quote or backslash (all percent-encoded), so it is a valid string
    // literal of the GVariant text that gdbus parses.
    std::vector<std::string> argv = {"gdbus",
                                     "call",
                                     "--session",
                                     "--timeout",
                                     "5",
                                     "--dest",
                                     "org.freedesktop.FileManager1",
                                     "--object-path",
                                     "/org/freedesktop/FileManager1",
                                     "--method",
                                     "org.freedesktop.FileManager1.ShowItems",
                                     "['" + file_uri(abs) + "']",
                                     "\"\""};
    // The callback can run after this DesktopOpener is gone, so it captures no this pointer. Once
    // the launcher has been destroyed, lock() gives null and the fallback is dropped.
    std::weak_ptr<ProcessLauncher> weak = launcher_;
    auto on_exit = [weak, abs](int code) {
        if (code == 0) return;
        // No file manager answered on the bus: open the folder instead.
        if (auto l = weak.lock()) {
            // open_folder_of is not used here because it needs this object and can throw, and an
            // exception leaving the waiter thread would end the program. The folder is therefore
            // worked out again and a start error is ignored.
            std::filesystem::path folder = abs.has_parent_path() ? abs.parent_path() : abs;
            (void)l->launch({"xdg-open", folder.string()}, nullptr);
        }
    };
    // An error here means gdbus did not start, in which case on_exit does not run, so the folder
    // is not opened twice.
    if (launcher_->launch(argv, on_exit)) open_folder_of(abs);
}

void DesktopOpener::open_url(const std::string& url) {
    // xdg-open also accepts file names, so text without a scheme is refused here before it could
    // be opened as a local path.
    if (!has_scheme(url)) fail("Could not open {}: not a valid address", url);
    if (auto ec = launcher_->launch({"xdg-open", url}, nullptr)) fail("Could not open {}: {}", url, io_error_text(ec));
}

}  // namespace tovrin
