#pragma once
// The async runtime: a pool for asynchronous command tasks and a pool for blocking file work.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tovrin {

class ThreadPool {
public:
    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    void post(std::function<void()> task);

private:
    void run();
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

class TaskPools {
public:
    TaskPools(unsigned async_threads, unsigned blocking_threads) : async(async_threads), blocking(blocking_threads) {}
    ThreadPool async;
    ThreadPool blocking;
};

}  // namespace tovrin
