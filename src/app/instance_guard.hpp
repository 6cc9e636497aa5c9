#pragma once
// The single-instance guard, kept in the data folder it protects: an exclusive flock on
// "instance.lock" beside the database, so that any two starts on the same data find each other
// whatever their environment (XDG_RUNTIME_DIR, the session) says. The running instance listens
// on a Unix socket through which a later start hands over its command line; the socket's path is
// written into the lock file, so a later start finds it from the data folder alone. Works
// without any session bus.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/hand_over_connection.hpp"

namespace tovrin {

class InstanceGuard {
public:
    enum class Outcome {
        Primary,     // this process holds the guard and listens for later starts
        HandedOver,  // a running instance took the command line; this process should end (0)
        NoAnswer,    // another process holds the guard but never answered
    };

    // `data_folder`: the folder whose data the guard protects (the lock and, when its path is
    // short enough, the socket live there).
    explicit InstanceGuard(std::filesystem::path data_folder);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the guard or hands `args` and `cwd` to its holder. With `wait_for_release` (a
    // restarting process, whose predecessor may still be ending) it first waits up to that
    // long for the guard to come free instead of handing over to the dying instance.
    // `answer_timeout` bounds the whole hand-over (connecting included): the holder answers from
    // its event loop, which its own start (a restore, a migration) or a long command may keep
    // busy for a while, and a stopped holder never answers at all.
    // A process that hands over only reads the lock file: it creates and changes nothing.
    Outcome acquire(const std::vector<std::string>& args, const std::string& cwd,
                    std::chrono::milliseconds wait_for_release = std::chrono::milliseconds(0),
                    std::chrono::milliseconds answer_timeout = std::chrono::milliseconds(30'000));

    // The listening socket of the primary instance (non-blocking), or -1.
    int listen_fd() const { return listen_fd_; }

    // Accepts every waiting hand-over without blocking (connections of other users are closed
    // at once). The caller watches each one and drops it when `read_time` has passed.
    std::vector<std::unique_ptr<HandOverConnection>> accept_connections(
        std::chrono::milliseconds read_time = std::chrono::milliseconds(2000));

    // Lets go of the socket and the lock (also done by the destructor).
    void release();

    const std::filesystem::path& lock_path() const { return lock_path_; }
    // Where the primary listens (empty before it does).
    const std::filesystem::path& socket_path() const { return socket_path_; }

private:
    bool open_lock();  // creates the data folder and the lock file when they are missing
    bool try_lock();
    // The socket path the holder wrote into the lock file; empty while it has not.
    std::filesystem::path holder_socket() const;
    // Sends the message once and waits until `deadline` for the holder's answer.
    bool try_hand_over(const std::string& message, std::chrono::steady_clock::time_point deadline);
    void listen();

    std::filesystem::path folder_;
    std::filesystem::path lock_path_;
    std::filesystem::path socket_path_;
    std::filesystem::path private_folder_;  // made for the socket when the data folder's path is too long
    int lock_fd_ = -1;
    int listen_fd_ = -1;
};

}  // namespace tovrin
