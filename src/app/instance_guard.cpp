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
#include <optional>
#include <thread>

#include "util/strict_json.hpp"

namespace tovrin {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.sock";
constexpr const char* kAck = "ok";

bool fill_address(const fs::path& path, sockaddr_un& addr, socklen_t& len) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    if (s.empty() || s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + s.size() + 1);
    return true;
}

// Waits until fd is ready for `events`, at most until `deadline`.
bool wait_fd(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 60'000)));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

// Connects the non-blocking socket fd, giving up at `deadline` or when the holder's queue is
// full (its loop is not taking connections; the caller tries again while it has time).
bool connect_until(int fd, const sockaddr_un& addr, socklen_t len, Clock::time_point deadline) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    if (!wait_fd(fd, POLLOUT, deadline)) return false;
    int err = 0;
    socklen_t err_len = sizeof err;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &err_len) == 0 && err == 0;
}

bool write_until(int fd, const std::string& s, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_fd(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads up to a line feed (at most 64 KiB) until `deadline`.
std::optional<std::string> read_line_until(int fd, Clock::time_point deadline) {
    std::string out;
    char buf[4096];
    while (out.find('\n') == std::string::npos && out.size() < 65536) {
        if (!wait_fd(fd, POLLIN, deadline)) return std::nullopt;
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    const auto nl = out.find('\n');
    if (nl == std::string::npos) return std::nullopt;
    out.resize(nl);
    return out;
}

// A private folder (mode 0700) for the socket when the data folder's path is too long for one.
fs::path make_private_folder() {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    fs::path base = (run != nullptr && fs::path(run).is_absolute() && fs::is_directory(run, ec))
                        ? fs::path(run)
                        : fs::temp_directory_path(ec);
    std::string pattern = (base / "tovrin-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return fs::path(pattern);
}

}  // namespace

InstanceGuard::InstanceGuard(fs::path data_folder)
    : folder_(std::move(data_folder)), lock_path_(folder_ / kLockName) {}

InstanceGuard::~InstanceGuard() { release(); }

void InstanceGuard::release() {
    std::error_code ec;
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        fs::remove(socket_path_, ec);
        socket_path_.clear();
    }
    if (!private_folder_.empty()) {
        fs::remove(private_folder_, ec);
        private_folder_.clear();
    }
    if (lock_fd_ >= 0) {
        ::close(lock_fd_);  // closing the only descriptor drops the flock
        lock_fd_ = -1;
    }
}

bool InstanceGuard::open_lock() {
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) fs::create_directories(folder_, ec);
    lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return lock_fd_ >= 0;
}

bool InstanceGuard::try_lock() { return ::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0; }

fs::path InstanceGuard::holder_socket() const {
    char buf[sizeof(sockaddr_un::sun_path) + 1];
    const ssize_t n = ::pread(lock_fd_, buf, sizeof buf, 0);
    if (n <= 0) return {};
    std::string text(buf, static_cast<std::size_t>(n));
    const auto nl = text.find('\n');
    if (nl == std::string::npos) return {};  // not written in full (yet)
    text.resize(nl);
    return fs::path(text);
}

bool InstanceGuard::try_hand_over(const std::string& message, Clock::time_point deadline) {
    sockaddr_un addr;
    socklen_t len;
    if (!fill_address(holder_socket(), addr, len)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ok = connect_until(fd, addr, len, deadline) && write_until(fd, message + "\n", deadline);
    if (ok) {
        // The message waits in the holder's queue: a busy holder answers once its event loop is
        // free again, so wait for that on this one connection rather than sending it twice.
        const auto answer = read_line_until(fd, deadline);
        ok = answer && *answer == kAck;
    }
    ::close(fd);
    return ok;
}

void InstanceGuard::listen() {
    fs::path path = folder_ / kSocketName;
    sockaddr_un addr;
    socklen_t len;
    if (!fill_address(path, addr, len)) {
        private_folder_ = make_private_folder();
        path = private_folder_ / kSocketName;
        if (private_folder_.empty() || !fill_address(path, addr, len)) {
            std::cerr << "No usable path for the single-instance socket of " << folder_.string() << std::endl;
            return;
        }
    }
    std::error_code ec;
    fs::remove(path, ec);  // a stale socket of an instance that ended; we hold the lock
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    const mode_t old = ::umask(0077);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 8) == 0;
    ::umask(old);
    if (!ok) {
        std::cerr << "Could not listen on " << path.string() << ": " << std::strerror(errno) << std::endl;
        ::close(fd);
        return;
    }
    listen_fd_ = fd;
    socket_path_ = path;
    // Later starts find the socket here, whatever their own environment.
    const std::string line = path.string() + "\n";
    if (::ftruncate(lock_fd_, 0) != 0 ||
        ::pwrite(lock_fd_, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
        std::cerr << "Could not record the single-instance socket in " << lock_path_.string() << std::endl;
    }
}

InstanceGuard::Outcome InstanceGuard::acquire(const std::vector<std::string>& args, const std::string& cwd,
                                              std::chrono::milliseconds wait_for_release,
                                              std::chrono::milliseconds answer_timeout) {
    constexpr auto step = std::chrono::milliseconds(50);
    // A data folder that cannot even hold the lock file cannot hold the data either: the
    // start-up sequence then reports it, and no second instance can use it meanwhile.
    if (!open_lock()) return Outcome::Primary;
    if (try_lock()) {
        listen();
        return Outcome::Primary;
    }
    // A restarting process: its predecessor may still hold the guard while it ends.
    const auto wait_until = Clock::now() + wait_for_release;
    while (Clock::now() < wait_until) {
        std::this_thread::sleep_for(step);
        if (try_lock()) {
            listen();
            return Outcome::Primary;
        }
    }
    const std::string message = to_json_text(Json{{"args", args}, {"cwd", cwd}});
    const auto give_up = Clock::now() + answer_timeout;
    do {
        if (try_hand_over(message, give_up)) return Outcome::HandedOver;
        // The holder may be starting (not listening yet), ending (lock about to go) or too busy
        // to take connections (its queue full).
        if (try_lock()) {
            listen();
            return Outcome::Primary;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(step, std::max<Clock::duration>(give_up - Clock::now(), {})));
    } while (Clock::now() < give_up);
    return Outcome::NoAnswer;
}

std::vector<std::unique_ptr<HandOverConnection>> InstanceGuard::accept_connections(std::chrono::milliseconds read_time) {
    std::vector<std::unique_ptr<HandOverConnection>> out;
    if (listen_fd_ < 0) return out;
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return out;  // none waiting any more
        }
        ucred cred{};
        socklen_t cred_len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cred_len) != 0 || cred.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        out.push_back(std::make_unique<HandOverConnection>(fd, Clock::now() + read_time));
    }
}

}  // namespace tovrin
