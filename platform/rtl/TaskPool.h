#pragma once

#include <atomic>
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
    // Waits until no task is queued or running (for tests and orderly shutdowns). On a thread the wait pump
    // serves, it keeps serving while it waits, so that a task handing work to that thread still ends.
    void WaitIdle();

    // Serves the work other threads handed to the calling thread and answers true, or answers false at once on
    // a thread it does not serve. A host whose tasks block on one of its threads (a GUI thread) sets it once.
    using WaitPump = bool (*)();
    static void SetWaitPump(WaitPump pump) noexcept;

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
    static inline std::atomic<WaitPump> pump_{nullptr};
};
