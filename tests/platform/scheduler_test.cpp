#include <gtest/gtest.h>

#include <vector>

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
    Scheduler::TimerId id = 0;
    id = scheduler.repeat(1s, [&] {
        if (++ticks == 3)
            scheduler.cancel(id);
    });
    scheduler.advance(10s);
    EXPECT_EQ(ticks, 3);
}
