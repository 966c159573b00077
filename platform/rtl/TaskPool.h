#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Background tasks on a few worker threads, started on the first task. A task runs once; what it raises is
// its own affair (a task catches and reports its failures). Destroying the pool drops the tasks that have not
// started and waits for the running ones.
class TTaskPool {
public:
    explicit TTaskPool(std::size_t threads);
    ~TTaskPool();
    TTaskPool(const TTaskPool&) = delete;
    TTaskPool& operator=(const TTaskPool&) = delete;

    // Queues the task and returns at once.
    void Run(std::function<void()> task);
    // Waits until no task is queued or running (for tests and orderly shutdowns).
    void WaitIdle();

    // The process-wide pool of the run time.
    static TTaskPool& Default();

private:
    void Work(std::stop_token stop);

    std::size_t threads_;
    std::mutex m_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::size_t running_ = 0;
    std::vector<std::jthread> workers_;
};
