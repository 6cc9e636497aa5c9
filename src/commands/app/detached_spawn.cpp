/*
 * Starts programs by fork and exec, and reads this process's own path and arguments from /proc.
 * Both spawn functions build every string and pointer array before forking, so the child only
 * makes system calls. A close-on-exec pipe tells the parent how it went: a failing child writes
 * its errno, while a successful exec closes the pipe with nothing written. The detached form forks
 * twice and leaves no child behind; the attached form keeps a direct child and hands back its pid.
 */
#include "commands/app/detached_spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/app_error.hpp"
#include "util/file_ops.hpp"

extern char** environ;

namespace tovrin {

namespace fs = std::filesystem;

fs::path current_executable() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) fail("{}", io_error_text(ec));
    return p;
}

// Each argument ends in a zero byte, so empty ones survive: "app\0--x\0\0" yields "--x" and "".
// The program name is dropped last.
std::vector<std::string> current_arguments() {
    std::vector<std::string> args;
    auto bytes = read_file_bytes("/proc/self/cmdline");
    std::string cur;
    for (auto b : bytes) {
        if (b == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(static_cast<char>(b));
        }
    }
    if (!cur.empty()) args.push_back(cur);
    if (!args.empty()) args.erase(args.begin());
    return args;
}

namespace {

// The error comes in by value, so errno is captured before write can change it. _exit skips the
// exit handlers and stdio buffers copied from the parent.
void report_and_exit(int fd, int err) {
    ssize_t n = ::write(fd, &err, sizeof err);
    (void)n;
    _exit(127);
}

// Everything a child needs, prepared before fork: only async-signal-safe calls follow it.
struct PreparedExec {
    std::vector<std::string> env_strings, argv_strings;
    // These point into the strings above, which must not be changed, moved or copied elsewhere
    // while the pointers are in use.
    std::vector<char*> envp, argv;
    std::string exe_s, cwd_s;
};

void prepare_exec(PreparedExec& p, const fs::path& exe, const std::string& argv0, const std::vector<std::string>& args,
                  const fs::path& cwd, const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string>& env_strings = p.env_strings;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const auto& [k, v] : env) {
            // Comparing with the "=" included keeps a key such as "PATH" from also removing
            // "PATHEXT=...".
            if (entry.substr(0, k.size() + 1) == k + "=") replaced = true;
        }
        if (!replaced) env_strings.emplace_back(entry);
    }
    for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    // Pointers are taken only after the last string is added, because a growing vector moves its
    // strings.
    for (auto& s : env_strings) p.envp.push_back(s.data());
    p.envp.push_back(nullptr);

    p.argv_strings.push_back(argv0);
    p.argv_strings.insert(p.argv_strings.end(), args.begin(), args.end());
    for (auto& s : p.argv_strings) p.argv.push_back(s.data());
    p.argv.push_back(nullptr);
    p.exe_s = exe.string();
    p.cwd_s = cwd.string();
}

// In the child: keep only stdin, stdout, stderr and the report pipe (closed by exec), so that a
// lock or a socket of this process does not live on in the new one.
void close_inherited(int keep) {
    // With keep at 7 this closes 3 to 6, and the next call 8 and up; with keep at 3 there is
    // nothing between.
    if (keep > 3) ::close_range(3, static_cast<unsigned>(keep - 1), 0);
    ::close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
}

// Reads the child's report: 0 when the program was executed, else its errno.
int read_exec_report(int fd) {
    int err = 0;
    ssize_t n;
    do {
        n = ::read(fd, &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

}  // namespace

std::string spawn_detached(const fs::path& exe, const std::string& argv0, const std::vector<std::string>& args,
                           const fs::path& cwd, const std::vector<std::pair<std::string, std::string>>& env) {
    PreparedExec p;
    prepare_exec(p, exe, argv0, args, cwd, env);

    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return io_error_text(std::error_code(errno, std::generic_category()));

    pid_t child = ::fork();
    if (child < 0) {
        // Saved because the closes below may overwrite errno.
        int err = errno;
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return io_error_text(std::error_code(err, std::generic_category()));
    }
    if (child == 0) {
        ::close(pipefd[0]);
        ::setsid();
        // The second fork runs after setsid, so the new program is not a session leader and cannot
        // gain a controlling terminal by opening one.
        pid_t grandchild = ::fork();
        if (grandchild < 0) report_and_exit(pipefd[1], errno);
        if (grandchild > 0) _exit(0);  // the new program is adopted by init: nobody waits for it
        if (::chdir(p.cwd_s.c_str()) != 0) report_and_exit(pipefd[1], errno);
        close_inherited(pipefd[1]);
        ::execve(p.exe_s.c_str(), p.argv.data(), p.envp.data());
        report_and_exit(pipefd[1], errno);
    }
    ::close(pipefd[1]);
    int status = 0;
    // Collects only the short-lived middle process, so no zombie remains; the status says nothing
    // about the new program.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (int err = read_exec_report(pipefd[0]); err != 0) return io_error_text(std::error_code(err, std::generic_category()));
    // Catches a middle process that died without sending a report.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the new process could not be started";
    return "";
}

std::string spawn_attached(const fs::path& exe, const std::string& argv0, const std::vector<std::string>& args,
                           const fs::path& cwd, const std::vector<std::pair<std::string, std::string>>& env, int& pid) {
    PreparedExec p;
    prepare_exec(p, exe, argv0, args, cwd, env);
    // Read before the fork, so the child can tell whether its parent is still the same process.
    const pid_t parent = ::getpid();
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return io_error_text(std::error_code(errno, std::generic_category()));
    pid_t child = ::fork();
    if (child < 0) {
        int err = errno;
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return io_error_text(std::error_code(err, std::generic_category()));
    }
    if (child == 0) {
        ::close(pipefd[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a later end of the parent; an earlier one shows as a
        // changed parent pid.
        if (::getppid() != parent) _exit(0);  // the parent ended before the line above
        // A blocked signal mask survives exec, and would keep the SIGTERM requested above from
        // arriving.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);  // the parent may block signals for a thread of its own
        if (::chdir(p.cwd_s.c_str()) != 0) report_and_exit(pipefd[1], errno);
        close_inherited(pipefd[1]);
        ::execve(p.exe_s.c_str(), p.argv.data(), p.envp.data());
        report_and_exit(pipefd[1], errno);
    }
    ::close(pipefd[1]);
    if (int err = read_exec_report(pipefd[0]); err != 0) {
        // A child that failed to exec is reaped here; after success the child is left unreaped and
        // the caller gets its pid.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return io_error_text(std::error_code(err, std::generic_category()));
    }
    pid = child;
    return "";
}

}  // namespace tovrin
