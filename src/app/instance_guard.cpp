#include "app/instance_guard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "util/strict_json.hpp"

namespace tovrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAck = "ok\n";

bool fill_address(const fs::path& path, sockaddr_un& addr, socklen_t& len) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + s.size() + 1);
    return true;
}

// Waits until fd is readable (or writable) for at most `ms`.
bool wait_fd(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

bool write_all(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to a line feed (at most 64 KiB) within `ms`.
std::optional<std::string> read_line(int fd, int ms) {
    std::string out;
    char buf[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.find('\n') == std::string::npos && out.size() < 65536) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !wait_fd(fd, POLLIN, static_cast<int>(left.count()))) return std::nullopt;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    auto nl = out.find('\n');
    if (nl == std::string::npos) return std::nullopt;
    out.resize(nl);
    return out;
}

}  // namespace

fs::path instance_guard_folder(const fs::path& fallback) {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (run != nullptr && *run != '\0' && fs::path(run).is_absolute() && fs::is_directory(run, ec)) {
        return fs::path(run);
    }
    return fallback;
}

InstanceGuard::InstanceGuard(fs::path folder, std::string identifier)
    : lock_path_(folder / (identifier + ".lock")), socket_path_(folder / (identifier + ".sock")) {}

InstanceGuard::~InstanceGuard() { release(); }

void InstanceGuard::release() {
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        std::error_code ec;
        fs::remove(socket_path_, ec);
    }
    if (lock_fd_ >= 0) {
        ::close(lock_fd_);  // closing the only descriptor drops the flock
        lock_fd_ = -1;
    }
}

bool InstanceGuard::try_lock() {
    if (lock_fd_ < 0) {
        std::error_code ec;
        fs::create_directories(lock_path_.parent_path(), ec);
        lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_fd_ < 0) return false;
    }
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return true;
    return false;
}

bool InstanceGuard::try_hand_over(const std::string& message, std::chrono::steady_clock::time_point deadline) {
    sockaddr_un addr;
    socklen_t len;
    if (!fill_address(socket_path_, addr, len)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && write_all(fd, message + "\n");
    if (ok) {
        // The message waits in the holder's queue: a busy holder answers once its event loop is
        // free again, so wait for that on this one connection rather than sending it twice.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        auto answer = read_line(fd, static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
        ok = answer && *answer + "\n" == kAck;
    }
    ::close(fd);
    return ok;
}

void InstanceGuard::listen() {
    sockaddr_un addr;
    socklen_t len;
    if (!fill_address(socket_path_, addr, len)) {
        std::cerr << "The single-instance socket path is too long: " << socket_path_.string() << std::endl;
        return;
    }
    std::error_code ec;
    fs::remove(socket_path_, ec);  // a stale socket of an instance that ended; we hold the lock
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    mode_t old = ::umask(0077);
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 8) == 0;
    ::umask(old);
    if (!ok) {
        std::cerr << "Could not listen on " << socket_path_.string() << ": " << std::strerror(errno) << std::endl;
        ::close(fd);
        return;
    }
    listen_fd_ = fd;
}

InstanceGuard::Outcome InstanceGuard::acquire(const std::vector<std::string>& args, const std::string& cwd,
                                              std::chrono::milliseconds wait_for_release,
                                              std::chrono::milliseconds answer_timeout) {
    using clock = std::chrono::steady_clock;
    constexpr auto step = std::chrono::milliseconds(50);
    if (try_lock()) {
        listen();
        return Outcome::Primary;
    }
    // A restarting process: its predecessor may still hold the guard while it ends.
    const auto wait_until = clock::now() + wait_for_release;
    while (clock::now() < wait_until) {
        std::this_thread::sleep_for(step);
        if (try_lock()) {
            listen();
            return Outcome::Primary;
        }
    }
    const std::string message = to_json_text(Json{{"args", args}, {"cwd", cwd}});
    const auto give_up = clock::now() + answer_timeout;
    do {
        if (try_hand_over(message, give_up)) return Outcome::HandedOver;
        // The holder may be starting (not listening yet) or ending (lock about to go).
        if (try_lock()) {
            listen();
            return Outcome::Primary;
        }
        std::this_thread::sleep_for(step);
    } while (clock::now() < give_up);
    return Outcome::NoAnswer;
}

std::optional<std::string> InstanceGuard::accept_hand_over() {
    if (listen_fd_ < 0) return std::nullopt;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> message;
    ucred cred{};
    socklen_t cred_len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cred_len) == 0 && cred.uid == ::getuid()) {
        message = read_line(fd, 2000);
        if (message) write_all(fd, kAck);
    }
    ::close(fd);
    return message;
}

}  // namespace tovrin
