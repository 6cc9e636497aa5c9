#pragma once
// The running instance's side of the single-instance hand-over: a thread of its own accepts the
// later starts on the guard's listening socket and answers each well-formed hand-over at once, so
// that a later start ends quickly however busy the instance is (its own start-up, a restore, a
// dialog that waits for the user). Silent or slow connections are read only as their bytes
// arrive and dropped at their deadline; connections of other users are closed at once.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tovrin {

class HandOverAnswerer {
public:
    // Watches `listen_fd` (not owned) until destroyed and calls `on_hand_over` on its own
    // thread with every hand-over it answered (the JSON line).
    HandOverAnswerer(int listen_fd, std::function<void(const std::string& message)> on_hand_over,
                     std::chrono::milliseconds read_time = std::chrono::milliseconds(2000));
    ~HandOverAnswerer();  // stops the thread and closes every connection
    HandOverAnswerer(const HandOverAnswerer&) = delete;
    HandOverAnswerer& operator=(const HandOverAnswerer&) = delete;

    // While off, hand-overs are dropped unanswered: the instance is ending (a restart), and its
    // successor must wait for the guard rather than hand its start to it.
    void set_answering(bool on) { answering_ = on; }

private:
    void run();

    int listen_fd_;
    int wake_fd_;
    std::function<void(const std::string&)> on_hand_over_;
    std::chrono::milliseconds read_time_;
    std::atomic<bool> answering_{true};
    std::thread thread_;
};

}  // namespace tovrin
