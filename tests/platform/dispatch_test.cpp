/*
 * Checks from a worker thread and from the main thread where handed-over work runs, in what order,
 * and whether the caller waits, then checks one-shot, repeating and cancelled Qt timers. The test
 * bodies run on the main thread themselves, so queued blocks and timers get their turn only while
 * waitUntil() is waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/dispatch.h"
#include "platform/qt_scheduler.h"
#include "support/event_loop.h"

using namespace std::chrono_literals;

TEST(Dispatch, AsyncRunsOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<bool> allOnMain{true};
    std::thread worker([&] {
        EXPECT_FALSE(dispatch::isMainThread());
        for (int i = 0; i < 3; ++i) {
            dispatch::async([&, i] {
                allOnMain = allOnMain && dispatch::isMainThread();
                order.push_back(i);
            });
        }
    });
    // The join cannot hang, since async() does not wait for its block. All blocks append on this
    // thread, so `order` needs no lock.
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(allOnMain);
}

TEST(Dispatch, SyncWaitsForTheMainThreadAndRunsInlineThere)
{
    int value = 0;
    dispatch::sync([&] { value = 1; });
    EXPECT_EQ(value, 1) << "on the main thread it runs at once";

    std::atomic<bool> done{false};
    std::thread worker([&] {
        dispatch::sync([&] { value = 2; });
        done = value == 2; // visible because sync waited
    });
    // Wait before joining: the worker sits in sync() until this thread runs its block, and a join
    // here first would deadlock.
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    worker.join();
}

TEST(Dispatch, GlobalRunsOffTheMainThread)
{
    // 0 means not run yet, so the wait can end on either outcome.
    std::atomic<int> state{0};
    dispatch::global([&] { state = dispatch::isMainThread() ? 1 : 2; },
                     dispatch::Priority::Background);
    ASSERT_TRUE(waitUntil([&] { return state != 0; }));
    EXPECT_EQ(state, 2);
}

TEST(QtScheduler, FiresOnceAndStopsWhenCancelled)
{
    QtScheduler scheduler;
    int once = 0, repeated = 0, cancelled = 0;
    scheduler.schedule(5ms, [&] { ++once; });
    const auto dropped = scheduler.schedule(5ms, [&] { ++cancelled; });
    scheduler.cancel(dropped);
    // Declared ahead of repeat() because the callback cancels its own timer through this variable.
    Scheduler::TimerId ticking = 0;
    ticking = scheduler.repeat(2ms, [&] {
        if (++repeated == 3)
            scheduler.cancel(ticking);
    });
    ASSERT_TRUE(waitUntil([&] { return once == 1 && repeated == 3; }));
    // The condition never holds, so this lets 30 ms pass in which a second shot or a fourth tick
    // would show.
    EXPECT_TRUE(waitUntil([] { return false; }, 30ms) == false);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(cancelled, 0);
}
