/*
 * Runs posted tasks on a fixed set of threads that share one queue. post() adds a task under the
 * mutex and wakes one worker, which takes the oldest task and runs it. The destructor raises the
 * stop flag, wakes all workers and joins them.
 */
#include "commands/task_pools.hpp"

namespace tovrin {

ThreadPool::ThreadPool(unsigned threads) {
    // With no worker, posted tasks would never run.
    if (threads == 0) threads = 1;
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> g(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
}

void ThreadPool::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> g(m_);
        queue_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void ThreadPool::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> l(m_);
            cv_.wait(l, [this] { return stopping_ || !queue_.empty(); });
            // The stop flag alone does not end a worker: tasks still queued at destruction are run
            // first.
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so other workers go on and a task may itself call post().
        // An exception leaving the task would end the process.
        task();
    }
}

}  // namespace tovrin
