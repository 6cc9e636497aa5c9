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

#include <fmt/format.h>

#include "util/instance_files.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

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
// full (its thread is not taking connections; the caller tries again while it has time).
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

// A private folder (mode 0700) for the socket inside `base`, or empty.
fs::path make_private_folder(const fs::path& base) {
    std::string pattern = (base / (std::string(kPrivateSocketFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return fs::path(pattern);
}

bool is_socket_file(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Binds and listens on `path` (owner-only); answers the descriptor or -1.
int listen_at(const fs::path& path) {
    sockaddr_un addr;
    socklen_t len;
    if (!fill_address(path, addr, len)) return -1;
    if (is_socket_file(path)) ::unlink(path.c_str());  // a stale socket of an instance that ended; we hold the lock
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const mode_t old = ::umask(0077);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 32) == 0;
    ::umask(old);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

InstanceGuard::InstanceGuard(std::vector<fs::path> folders) {
    for (auto& f : folders) {
        const fs::path normal = f.lexically_normal();
        if (std::find(folders_.begin(), folders_.end(), normal) == folders_.end()) folders_.push_back(normal);
    }
    for (const auto& f : folders_) lock_paths_.push_back(f / kInstanceLockName);
    if (lock_paths_.empty()) lock_paths_.emplace_back();
}

InstanceGuard::~InstanceGuard() { release(); }

void InstanceGuard::release() {
    answerer_.reset();
    std::error_code ec;
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        if (is_socket_file(socket_path_)) fs::remove(socket_path_, ec);
        socket_path_.clear();
    }
    if (!private_folder_.empty()) {
        fs::remove(private_folder_, ec);
        private_folder_.clear();
    }
    for (int fd : lock_fds_) {
        if (fd >= 0) ::close(fd);  // closing the only descriptor drops the flock
    }
    lock_fds_.clear();
    lock_writable_.clear();
}

bool InstanceGuard::open_locks() {
    if (!lock_fds_.empty()) return true;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        std::error_code ec;
        if (!fs::is_directory(folders_[i], ec)) fs::create_directories(folders_[i], ec);
        if (!fs::is_directory(folders_[i], ec)) {
            // Nothing can be stored there either: the start-up sequence reports why.
            lock_fds_.push_back(-1);
            lock_writable_.push_back(false);
            continue;
        }
        const fs::path& path = lock_paths_[i];
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
        const bool writable = fd >= 0;
        // A lock that cannot be written (read-only, another owner's, a folder of that name) is
        // held all the same: a flock needs only a descriptor.
        if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error_ = fmt::format("Could not open the single-instance lock {}: {}. Make it a file that you can read and "
                                 "write, or remove it, then start Tovrin again.",
                                 path.string(), std::strerror(errno));
            release();
            return false;
        }
        lock_fds_.push_back(fd);
        lock_writable_.push_back(writable);
    }
    return true;
}

InstanceGuard::Take InstanceGuard::try_lock_all() {
    for (std::size_t i = 0; i < lock_fds_.size(); ++i) {
        if (lock_fds_[i] < 0) continue;
        if (::flock(lock_fds_[i], LOCK_EX | LOCK_NB) == 0) continue;
        const int err = errno;
        unlock_all();
        if (err == EWOULDBLOCK || err == EINTR) return Take::Held;
        error_ = fmt::format("Could not lock the single-instance lock {}: {}. Move the data folder to a local disk, "
                             "then start Tovrin again.",
                             lock_paths_[i].string(), std::strerror(err));
        return Take::Failed;
    }
    return Take::Taken;
}

void InstanceGuard::unlock_all() {
    for (int fd : lock_fds_) {
        if (fd >= 0) ::flock(fd, LOCK_UN);
    }
}

std::vector<fs::path> InstanceGuard::holder_sockets() const {
    std::vector<fs::path> out;
    auto add = [&](const fs::path& p) {
        if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    for (const auto& lock : lock_paths_) add(recorded_instance_socket(lock));
    // A holder that could not write its lock file listens at the default place.
    if (!folders_.empty()) add(folders_.front() / kInstanceSocketName);
    return out;
}

bool InstanceGuard::try_hand_over(const fs::path& socket, const std::string& message, Clock::time_point deadline) const {
    sockaddr_un addr;
    socklen_t len;
    if (!fill_address(socket, addr, len)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ok = connect_until(fd, addr, len, deadline) && write_until(fd, message + "\n", deadline);
    if (ok) {
        const auto answer = read_line_until(fd, deadline);
        ok = answer && *answer == kAck;
    }
    ::close(fd);
    return ok;
}

void InstanceGuard::remove_stale_socket() {
    for (const auto& lock : lock_paths_) {
        const fs::path socket = recorded_instance_socket(lock);
        if (socket.empty()) continue;
        if (is_socket_file(socket)) ::unlink(socket.c_str());
        const fs::path folder = socket.parent_path();
        if (is_private_socket_folder(folder) &&
            std::find(folders_.begin(), folders_.end(), folder.lexically_normal()) == folders_.end()) {
            std::error_code ec;
            fs::remove(folder, ec);  // only when empty
        }
    }
}

void InstanceGuard::record(const std::string& text) {
    for (std::size_t i = 0; i < lock_fds_.size(); ++i) {
        if (lock_fds_[i] < 0 || !lock_writable_[i]) continue;
        if (::ftruncate(lock_fds_[i], 0) != 0 ||
            ::pwrite(lock_fds_[i], text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            std::cerr << "Could not record the single-instance socket in " << lock_paths_[i].string() << std::endl;
        }
    }
}

void InstanceGuard::listen() {
    // The data folder first; when its socket cannot be bound there (a path too long for one,
    // something else of that name, a file system without sockets), a private folder in the
    // runtime folder, else in the system's temporary folder.
    std::vector<fs::path> bases;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && fs::path(run).is_absolute()) {
        std::error_code ec;
        if (fs::is_directory(run, ec)) bases.emplace_back(run);
    }
    std::error_code ec;
    if (fs::path tmp = fs::temp_directory_path(ec); !ec) bases.push_back(tmp);
    if (fs::path("/tmp") != (bases.empty() ? fs::path() : bases.back())) bases.emplace_back("/tmp");

    if (!folders_.empty() && lock_fds_.front() >= 0) {
        const fs::path path = folders_.front() / kInstanceSocketName;
        listen_fd_ = listen_at(path);
        if (listen_fd_ >= 0) socket_path_ = path;
    }
    for (const auto& base : bases) {
        if (listen_fd_ >= 0) break;
        const fs::path folder = make_private_folder(base);
        if (folder.empty()) continue;
        listen_fd_ = listen_at(folder / kInstanceSocketName);
        if (listen_fd_ >= 0) {
            private_folder_ = folder;
            socket_path_ = folder / kInstanceSocketName;
        } else {
            fs::remove(folder, ec);
        }
    }
    if (listen_fd_ < 0) {
        std::cerr << "No usable path for the single-instance socket of " << folders_.front().string() << std::endl;
        record("");
        return;
    }
    // Later starts find the socket here, whatever their own environment.
    record(socket_path_.string() + "\n");
}

InstanceGuard::Outcome InstanceGuard::acquire(const std::vector<std::string>& args, const std::string& cwd,
                                              std::chrono::milliseconds patience) {
    const std::string message = to_json_text(Json{{"args", args}, {"cwd", cwd}});
    return attempt(patience, &message);
}

InstanceGuard::Outcome InstanceGuard::take(std::chrono::milliseconds patience) { return attempt(patience, nullptr); }

InstanceGuard::Outcome InstanceGuard::attempt(std::chrono::milliseconds patience, const std::string* message) {
    constexpr auto step = std::chrono::milliseconds(50);
    if (folders_.empty()) return Outcome::Primary;  // nothing to guard: the start-up sequence reports why
    if (!open_locks()) return Outcome::Unusable;
    const auto give_up = Clock::now() + patience;
    for (;;) {
        switch (try_lock_all()) {
            case Take::Taken:
                remove_stale_socket();
                if (message != nullptr) {
                    listen();
                } else {
                    record("");  // no socket: later starts must not look for one
                }
                return Outcome::Primary;
            case Take::Failed:
                release();
                return Outcome::Unusable;
            case Take::Held:
                break;
        }
        // The holder answers from a thread of its own at once; one that does not is starting (not
        // listening yet), ending (its lock about to go), stopped, or a host that never listens.
        if (message != nullptr) {
            for (const auto& socket : holder_sockets()) {
                if (try_hand_over(socket, *message, std::max(give_up, Clock::now() + std::chrono::milliseconds(500)))) {
                    return Outcome::HandedOver;
                }
            }
        }
        if (Clock::now() >= give_up) return Outcome::NoAnswer;
        std::this_thread::sleep_for(std::min<Clock::duration>(step, std::max<Clock::duration>(give_up - Clock::now(), {})));
    }
}

void InstanceGuard::answer_hand_overs(std::function<void(const std::string&)> on_hand_over) {
    if (listen_fd_ < 0 || answerer_) return;
    answerer_ = std::make_unique<HandOverAnswerer>(listen_fd_, std::move(on_hand_over));
}

void InstanceGuard::set_answering(bool on) {
    if (answerer_) answerer_->set_answering(on);
}

}  // namespace tovrin
