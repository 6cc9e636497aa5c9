#pragma once
// One hand-over as the running instance receives it. Its socket is non-blocking; read() is called
// whenever it is readable and gathers the line as it comes, so a sender that is slow or silent
// never holds anyone up. The owner drops the connection (by destroying it) once its deadline has
// passed. Only a well-formed hand-over counts: a line of UTF-8 JSON text with the sender's
// argument list ("args", strings) and working directory ("cwd").
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// The longest hand-over line the running instance reads (without its line feed).
inline constexpr std::size_t kMaxHandOverLine = 65536;

// Whether `line` (without its line feed) is a well-formed hand-over.
bool is_hand_over_message(std::string_view line);

// The hand-over line of a later start (without its line feed), at most kMaxHandOverLine bytes:
// the running instance only brings its window forward, so arguments beyond that are left off
// from the end (and a working directory that alone would not fit is sent empty).
std::string hand_over_message(const std::vector<std::string>& args, const std::string& cwd);

class HandOverConnection {
public:
    enum class State {
        Waiting,   // no whole line yet
        Received,  // message() holds a well-formed hand-over, not yet answered
        Closed,    // the sender went away, or sent something that is not a hand-over: drop it
    };

    // Takes ownership of the connected socket `fd`.
    HandOverConnection(int fd, std::chrono::steady_clock::time_point deadline);
    ~HandOverConnection();
    HandOverConnection(const HandOverConnection&) = delete;
    HandOverConnection& operator=(const HandOverConnection&) = delete;

    int fd() const { return fd_; }
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }

    // Reads what has arrived, without blocking.
    State read();
    // The received line (without its line feed).
    const std::string& message() const { return received_; }
    // Tells the sender that its hand-over was taken.
    void answer();

private:
    int fd_;
    std::chrono::steady_clock::time_point deadline_;
    std::string received_;
};

}  // namespace tovrin
