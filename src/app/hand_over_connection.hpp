#pragma once
// One hand-over as the running instance receives it. Its socket is non-blocking and watched by
// the event loop, which calls read() whenever it is readable: the line is gathered as it comes,
// so a sender that is slow or silent never holds the loop. The loop drops the connection (by
// destroying it) once its deadline has passed.
#include <chrono>
#include <string>

namespace tovrin {

class HandOverConnection {
public:
    enum class State {
        Waiting,   // no whole line yet
        Received,  // message() holds the line and the sender has been answered
        Closed,    // the sender went away or sent more than a hand-over can be; nothing to do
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
    // The received line (without its line feed): the JSON text with "args" and "cwd".
    const std::string& message() const { return received_; }

private:
    int fd_;
    std::chrono::steady_clock::time_point deadline_;
    std::string received_;
};

}  // namespace tovrin
