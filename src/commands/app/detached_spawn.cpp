#include "commands/app/detached_spawn.hpp"

#include <fcntl.h>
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

void report_and_exit(int fd, int err) {
    ssize_t n = ::write(fd, &err, sizeof err);
    (void)n;
    _exit(127);
}

}  // namespace

std::string spawn_detached(const fs::path& exe, const std::string& argv0, const std::vector<std::string>& args,
                           const fs::path& cwd, const std::vector<std::pair<std::string, std::string>>& env) {
    // Everything the child needs is prepared before fork: only async-signal-safe calls follow.
    std::vector<std::string> env_strings;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const auto& [k, v] : env) {
            if (entry.substr(0, k.size() + 1) == k + "=") replaced = true;
        }
        if (!replaced) env_strings.emplace_back(entry);
    }
    for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{argv0};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string exe_s = exe.string();
    const std::string cwd_s = cwd.string();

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
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild < 0) report_and_exit(pipefd[1], errno);
        if (grandchild > 0) _exit(0);  // the new program is adopted by init: nobody waits for it
        if (::chdir(cwd_s.c_str()) != 0) report_and_exit(pipefd[1], errno);
        // Keep only stdin, stdout, stderr and the report pipe (closed by exec): a lock or a
        // socket of this process must not live on in the new one.
        int keep = pipefd[1];
        if (keep > 3) {
            ::close_range(3, static_cast<unsigned>(keep - 1), 0);
        }
        ::close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
        ::execve(exe_s.c_str(), argv.data(), envp.data());
        report_and_exit(pipefd[1], errno);
    }
    ::close(pipefd[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    do {
        n = ::read(pipefd[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(pipefd[0]);
    if (n == static_cast<ssize_t>(sizeof err)) return io_error_text(std::error_code(err, std::generic_category()));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the new process could not be started";
    return "";
}

}  // namespace tovrin
