/*
 * Checks a fixed-size pool of worker threads: tasks run off the caller's thread and side by side,
 * a throwing task does no harm to the pool, and destruction waits for the running task but drops
 * queued ones.
 */
#include "platform/rtl/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

TEST(TaskPool, RunsEveryTaskOnItsThreadsAndWaitsUntilIdle) {
    TTaskPool pool(3);
    std::atomic<int> count{0};
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> elsewhere{true};
    for (int i = 0; i < 50; ++i)
        pool.Run([&] {
            if (std::this_thread::get_id() == caller)
                elsewhere = false;
            ++count;
        });
    // Needed before reading count, and because the tasks refer to locals of this test.
    pool.WaitIdle();
    EXPECT_EQ(count, 50);
    EXPECT_TRUE(elsewhere);
    pool.WaitIdle(); // idle already: returns at once
}

TEST(TaskPool, TasksRunBesideEachOtherAndAFailureEndsOnlyItsTask) {
    TTaskPool pool(2);
    std::promise<void> first, second;
    auto f = first.get_future().share();
    // Had this exception ended its worker, the task below would hold the only one left and first
    // would never be set.
    pool.Run([] { throw std::runtime_error("falhou"); });
    pool.Run([&, f] {
        second.set_value();
        f.wait();
    });
    // the second task waits for this one: both run at once on the two workers
    auto s = second.get_future();
    pool.Run([&] { first.set_value(); });
    EXPECT_EQ(s.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    pool.WaitIdle();
}

TEST(TaskPool, DestroyingDropsWhatHasNotStarted) {
    std::atomic<int> count{0};
    std::promise<void> started, release;
    {
        TTaskPool pool(1);
        pool.Run([&] {
            started.set_value();
            release.get_future().wait();
            ++count;
        });
        // Makes sure the single worker is busy, so the next task stays queued.
        started.get_future().wait();
        pool.Run([&] { count += 10; });
        // The destructor waits for the blocked task, so the release has to come from another
        // thread, after a delay that lets destruction begin first.
        std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.set_value();
        }).detach();
    }
    EXPECT_EQ(count, 1);
}
