/*
 * Runs timers and sleepers on a clock that the test moves with advance, so due order and repeats
 * are checked without real waiting. The last test puts the manual and the Qt scheduler through the
 * same stop rules, using the interface they share.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/qt_scheduler.h"
#include "support/manual_scheduler.h"

using namespace std::chrono_literals;

TEST(ManualScheduler, RunsTimersInDueOrderAsTimeAdvances)
{
    ManualScheduler scheduler;
    std::vector<int> ran;
    scheduler.schedule(300ms, [&] { ran.push_back(3); });
    scheduler.schedule(100ms, [&] { ran.push_back(1); });
    scheduler.schedule(200ms, [&] { ran.push_back(2); });

    scheduler.advance(150ms);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    scheduler.advance(1s);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scheduler.now(), 1150ms);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST(ManualScheduler, RepeatsUntilCancelledFromItsOwnTick)
{
    ManualScheduler scheduler;
    int ticks = 0;
    // Declared before repeat is called because the callback captures it by reference and reads it
    // at the third tick, after the assignment.
    Scheduler::TimerId id = 0;
    id = scheduler.repeat(1s, [&] {
        if (++ticks == 3)
            scheduler.cancel(id);
    });
    // Ten periods fit in this step, so a cancel without effect would give 10 ticks, not 3.
    scheduler.advance(10s);
    EXPECT_EQ(ticks, 3);
}

TEST(ManualScheduler, SleeperWakesOnceVirtualTimeReachesItsTime)
{
    ManualScheduler scheduler;
    std::atomic<int> woke{-1}; // -1 asleep, then 1 for its time, 0 for a stop
    // The empty token can never ask for a stop, so only the clock can end this sleep.
    std::jthread sleeper([&](std::stop_token) { woke = scheduler.sleepUntil(50ms, {}); });
    scheduler.advance(30ms);
    EXPECT_EQ(woke, -1) << "20 ms of virtual time are still to come";
    scheduler.advance(20ms);
    sleeper.join();
    EXPECT_EQ(woke, 1);
}

TEST(Scheduler, StopWakesASleeperWhoseTimeNeverComes)
{
    ManualScheduler manual;
    QtScheduler real;
    for (const Scheduler *scheduler :
         {static_cast<const Scheduler *>(&manual), static_cast<const Scheduler *>(&real)}) {
        std::atomic<int> woke{-1};
        std::jthread sleeper(
            [&](std::stop_token stop) { woke = scheduler->sleepUntil(24h, stop); });
        // May arrive before the thread has begun to wait; a missed request would leave the join
        // hanging for 24 hours.
        sleeper.request_stop();
        sleeper.join();
        EXPECT_EQ(woke, 0);
        EXPECT_TRUE(scheduler->sleepUntil(scheduler->now(), {})) << "a time passed: no wait";
        std::stop_source stopped;
        stopped.request_stop();
        EXPECT_FALSE(scheduler->sleepUntil(Scheduler::Clock(0), stopped.get_token()))
            << "a stop counts even when the time has come, or a busy camera never stops";
    }
}
