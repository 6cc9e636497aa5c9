#pragma once
// The single-instance guard, kept in the data folders it protects: an exclusive flock on
// "instance.lock" in each of them, so that any two starts that share either folder find each
// other whatever their environment (XDG_RUNTIME_DIR, the session) says. The holder listens on a
// Unix socket through which a later start hands over its command line; the socket's path is
// written into the lock files, so a later start finds it from the data folders alone. Works
// without any session bus.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/hand_over_answerer.hpp"

namespace tovrin {

class InstanceGuard {
public:
    enum class Outcome {
        Primary,     // this process holds the guard
        HandedOver,  // a running instance took the command line; this process should end (0)
        NoAnswer,    // another process holds the guard and did not take the command line
        Unusable,    // a lock file cannot be opened at all: running would be running unguarded
    };

    // `folders`: the data folders whose data the guard protects (the same folder named twice
    // counts once). The first one is where the socket lives when it can.
    explicit InstanceGuard(std::vector<std::filesystem::path> folders);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the guard and listens, or hands `args` and `cwd` to its holder. Keeps trying both for
    // up to `patience` (a holder may be starting or ending; a restarted process gives the one it
    // replaces time to end). A process that hands over only reads the lock files.
    Outcome acquire(const std::vector<std::string>& args, const std::string& cwd,
                    std::chrono::milliseconds patience = std::chrono::milliseconds(3000));

    // Takes the guard without listening and without handing over: Primary, NoAnswer (another
    // process still holds it after `patience`) or Unusable.
    Outcome take(std::chrono::milliseconds patience = std::chrono::milliseconds(0));

    // Why the guard is Unusable.
    const std::string& error() const { return error_; }
    // The data folder whose lock could not be used (Unusable), or whose lock another process
    // holds (NoAnswer).
    const std::filesystem::path& error_folder() const { return error_folder_; }

    // Answers the later starts from a thread of its own, calling `on_hand_over` there with each
    // hand-over (its JSON line).
    // Nothing when the guard does not listen.
    void answer_hand_overs(std::function<void(const std::string& message)> on_hand_over);
    // Off: later starts are dropped unanswered, so that they wait for the guard (a restart).
    void set_answering(bool on);

    // The listening socket of the primary instance (non-blocking), or -1.
    int listen_fd() const { return listen_fd_; }

    // Lets go of the socket and the locks (also done by the destructor).
    void release();

    const std::filesystem::path& lock_path() const { return lock_paths_.front(); }
    // Where the primary listens (empty before it does, and when it could not).
    const std::filesystem::path& socket_path() const { return socket_path_; }

private:
    enum class Take { Taken, Held, Failed };
    // acquire() with `message`, take() without.
    Outcome attempt(std::chrono::milliseconds patience, const std::string* message);
    // Creates the data folders and the lock files when they are missing; one lock reached through
    // two folders is opened once.
    bool open_locks();
    Take try_lock_all();
    void unlock_all();
    // The sockets a holder may listen on: those recorded in the lock files, then the default.
    std::vector<std::filesystem::path> holder_sockets() const;
    // Sends the message once and waits until `deadline` for the holder's answer.
    bool try_hand_over(const std::filesystem::path& socket, const std::string& message,
                       std::chrono::steady_clock::time_point deadline) const;
    // A socket and a private socket folder left by a holder that was killed, where the guard puts
    // them: nothing else the lock files name.
    void remove_stale_socket();
    void listen();
    void record(const std::string& text);

    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::path> lock_paths_;
    std::vector<int> lock_fds_;
    std::vector<bool> lock_writable_;
    std::filesystem::path socket_path_;
    std::filesystem::path private_folder_;  // made for the socket when no folder of ours could hold it
    int listen_fd_ = -1;
    std::unique_ptr<HandOverAnswerer> answerer_;
    std::string error_;
    std::filesystem::path error_folder_;
};

}  // namespace tovrin
