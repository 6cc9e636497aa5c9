/*
 * Callers on any thread queue jobs with post, and the destructor lets the queue run empty before
 * it joins.
 */
#pragma once
// The host's stand-in for a window's event loop: one thread that runs posted jobs in order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tovrin::host {

class LoopThread {
public:
    LoopThread() : t_([this] { run(); }) {}
    ~LoopThread() {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        t_.join();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> g(m_);
            q_.push_back(std::move(job));
        }
        cv_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> l(m_);
                cv_.wait(l, [this] { return stop_ || !q_.empty(); });
                // Checked instead of stop_, so jobs queued before the stop still run.
                if (q_.empty()) return;
                job = std::move(q_.front());
                q_.pop_front();
            }
            // Runs unlocked, so a job may itself call post.
            job();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> q_;
    bool stop_ = false;
    // Declared last: the thread starts in the constructor and uses the members above at once.
    std::thread t_;
};

}  // namespace tovrin::host
