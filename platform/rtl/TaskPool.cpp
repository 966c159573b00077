/*
 * Runs queued tasks on worker threads that are started as tasks arrive, up to a fixed number. Run,
 * the workers and WaitIdle meet at one mutex, which guards the queue, the worker list and the
 * count of running tasks; a task itself runs with the mutex free.
 */
#include "platform/rtl/TaskPool.h"

#include <algorithm>
#include <chrono>
#include <exception>

TTaskPool::TTaskPool(std::size_t threads) : threads_(std::max<std::size_t>(1, threads)) {}

TTaskPool::~TTaskPool() {
    {
        std::lock_guard lock(m_);
        // Emptied before the stop request: a worker's wait still answers true while tasks are
        // queued, stop or no stop.
        queue_.clear();
    }
    for (auto& w : workers_)
        w.request_stop();
    wake_.notify_all();
    workers_.clear(); // joins
}

void TTaskPool::Run(std::function<void()> task) {
    std::lock_guard lock(m_);
    queue_.push_back(std::move(task));
    // A worker is added when tasks outnumber workers: with one idle worker and one task, 1 < 1 + 0
    // fails, but if that worker is busy, 1 < 1 + 1 starts a second.
    if (workers_.size() < threads_ && workers_.size() < queue_.size() + running_)
        workers_.emplace_back([this](std::stop_token stop) { Work(stop); });
    wake_.notify_one();
}

void TTaskPool::WaitIdle() {
    const WaitPump pump = pump_.load();
    std::unique_lock lock(m_);
    const auto idle = [&] { return queue_.empty() && running_ == 0; };
    while (!idle()) {
        // Unlocked because the served work may call Run, which takes the mutex.
        lock.unlock();
        const bool served = pump && pump();
        lock.lock();
        if (!served) {
            idle_.wait(lock, idle);
            return;
        }
        idle_.wait_for(lock, std::chrono::milliseconds(5), idle);
    }
}

void TTaskPool::SetWaitPump(WaitPump pump) noexcept {
    pump_.store(pump);
}

void TTaskPool::Work(std::stop_token stop) {
    std::unique_lock lock(m_);
    for (;;) {
        if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); }))
            return;
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        try {
            task();
        } catch (const std::exception&) {
            // a task reports its own failures; one that escapes must not end the worker
        }
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0)
            idle_.notify_all();
    }
}

TTaskPool& TTaskPool::Default() {
    static TTaskPool pool(std::max(4u, std::thread::hardware_concurrency()));
    return pool;
}
