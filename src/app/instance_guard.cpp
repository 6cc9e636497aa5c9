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

#include "app/hand_over_connection.hpp"
#include "util/instance_files.hpp"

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

// A socket of ours that nobody listens on any more (its holder was killed). A live one stays,
// whoever listens on it.
bool is_dead_socket(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return false;
    sockaddr_un addr;
    socklen_t len;
    if (!fill_address(p, addr, len)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

// A private socket folder as make_private_folder leaves it: ours, and for us alone.
bool is_own_private_folder(const fs::path& folder) {
    struct stat st {};
    return is_private_socket_folder(folder) && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

// Why the lock `path` in `folder` cannot be opened: `first_error` from opening it for writing,
// `read_error` from opening it for reading.
std::string lock_open_error(const fs::path& path, const fs::path& folder, int first_error, int read_error) {
    struct stat st {};
    if (first_error == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        return fmt::format("Could not open the single-instance lock {}: it is a symbolic link, which Tovrin does not "
                           "follow. Remove the link, then start Tovrin again.",
                           path.string());
    }
    if (read_error == ENOENT) {  // nothing there: the folder does not let the lock be made
        return fmt::format("Could not create the single-instance lock {}: {}. Make {} a folder that you can write "
                           "to, then start Tovrin again.",
                           path.string(), std::strerror(first_error), folder.string());
    }
    return fmt::format("Could not open the single-instance lock {}: {}. Make it a file that you can read and write, "
                       "or remove it, then start Tovrin again.",
                       path.string(), std::strerror(first_error));
}

// Binds and listens on `path` (owner-only); answers the descriptor or -1.
int listen_at(const fs::path& path) {
    sockaddr_un addr;
    socklen_t len;
    if (!fill_address(path, addr, len)) return -1;
    if (is_dead_socket(path)) ::unlink(path.c_str());  // left by an instance that was killed; we hold the lock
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
    struct Opened {
        dev_t dev;
        ino_t ino;
        std::size_t index;   // in lock_fds_
        nlink_t links;       // names of the file
        nlink_t ours = 1;    // of them, the locks of our folders
    };
    std::vector<Opened> opened;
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
        auto refuse = [&](std::string error) {
            error_ = std::move(error);
            error_folder_ = folders_[i];
            release();
            return false;
        };
        // Never through a symbolic link: what the lock records would overwrite the file it names.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
        const int write_error = fd < 0 ? errno : 0;
        // A lock that cannot be written (read-only, another owner's, a folder of that name) is
        // held all the same: a flock needs only a descriptor.
        if (fd < 0 && write_error != ELOOP) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) return refuse(lock_open_error(path, folders_[i], write_error, errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            ::close(fd);
            return refuse(fmt::format("Could not open the single-instance lock {}: it is not a regular file. Remove it, "
                                      "then start Tovrin again.",
                                      path.string()));
        }
        // The same lock under a second name (a data folder that leads into the other): a second
        // descriptor of it would only meet our own lock.
        const auto same = std::find_if(opened.begin(), opened.end(),
                                       [&](const Opened& o) { return o.dev == st.st_dev && o.ino == st.st_ino; });
        if (same != opened.end()) {
            ::close(fd);
            ++same->ours;
            lock_fds_.push_back(-1);
            lock_writable_.push_back(false);
            continue;
        }
        opened.push_back({st.st_dev, st.st_ino, lock_fds_.size(), st.st_nlink});
        lock_fds_.push_back(fd);
        lock_writable_.push_back(write_error == 0 && S_ISREG(st.st_mode));
    }
    // A file with names other than our locks is held but never written: what we record would
    // change that other file too.
    for (const auto& o : opened) {
        if (o.links != o.ours) lock_writable_[o.index] = false;
    }
    return true;
}

InstanceGuard::Take InstanceGuard::try_lock_all() {
    for (std::size_t i = 0; i < lock_fds_.size(); ++i) {
        if (lock_fds_[i] < 0) continue;
        if (::flock(lock_fds_[i], LOCK_EX | LOCK_NB) == 0) continue;
        const int err = errno;
        unlock_all();
        error_folder_ = folders_[i];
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
        // Only where a guard of these folders puts its socket, whatever the lock file says.
        const fs::path socket = recorded_instance_socket(lock).lexically_normal();
        if (socket.filename() != kInstanceSocketName) continue;
        const fs::path folder = socket.parent_path();
        const bool private_folder = is_own_private_folder(folder);
        if (!private_folder && std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) continue;
        if (is_dead_socket(socket)) ::unlink(socket.c_str());
        if (private_folder && std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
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
    const std::string message = hand_over_message(args, cwd);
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
