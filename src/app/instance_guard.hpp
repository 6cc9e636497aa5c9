#pragma once
// The single-instance guard: an exclusive flock on "<identifier>.lock" plus a Unix socket
// "<identifier>.sock" through which a second start hands its command line to the running
// instance. Works without any session bus.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// $XDG_RUNTIME_DIR when it names an existing folder, else `fallback` (the data folder).
std::filesystem::path instance_guard_folder(const std::filesystem::path& fallback);

class InstanceGuard {
public:
    enum class Outcome {
        Primary,     // this process holds the guard and listens for later starts
        HandedOver,  // a running instance took the command line; this process should end (0)
        NoAnswer,    // another process holds the guard but never answered
    };

    InstanceGuard(std::filesystem::path folder, std::string identifier);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the guard or hands `args` and `cwd` to its holder. With `wait_for_release` (a
    // restarting process, whose predecessor may still be ending) it first waits up to that
    // long for the guard to come free instead of handing over to the dying instance.
    // `answer_timeout` is how long a holder may take to answer: it answers from its event loop,
    // which its own start (a restore, a migration) or a long command may keep busy for a while.
    Outcome acquire(const std::vector<std::string>& args, const std::string& cwd,
                    std::chrono::milliseconds wait_for_release = std::chrono::milliseconds(0),
                    std::chrono::milliseconds answer_timeout = std::chrono::milliseconds(30'000));

    // The listening socket of the primary instance (non-blocking), or -1.
    int listen_fd() const { return listen_fd_; }

    // Accepts one waiting hand-over, answers it and returns its message (the JSON text with
    // "args" and "cwd"); nothing when none is waiting or it came from another user.
    std::optional<std::string> accept_hand_over();

    // Lets go of the socket and the lock (also done by the destructor).
    void release();

    const std::filesystem::path& lock_path() const { return lock_path_; }
    const std::filesystem::path& socket_path() const { return socket_path_; }

private:
    bool try_lock();
    // Sends the message once and waits until `deadline` for the holder's answer.
    bool try_hand_over(const std::string& message, std::chrono::steady_clock::time_point deadline);
    void listen();

    std::filesystem::path lock_path_;
    std::filesystem::path socket_path_;
    int lock_fd_ = -1;
    int listen_fd_ = -1;
};

}  // namespace tovrin
