#include "support/manual_scheduler.h"

Scheduler::TimerId ManualScheduler::schedule(Clock delay, std::function<void()> work)
{
    const TimerId id = nextId_++;
    timers_.emplace(id, Timer{now_ + delay, Clock(0), std::move(work)});
    return id;
}

Scheduler::TimerId ManualScheduler::repeat(Clock interval, std::function<void()> work)
{
    const TimerId id = nextId_++;
    timers_.emplace(id, Timer{now_ + interval, interval, std::move(work)});
    return id;
}

void ManualScheduler::cancel(TimerId id)
{
    timers_.erase(id);
}

void ManualScheduler::advance(Clock by)
{
    const Clock target = now_ + by;
    for (;;) {
        // The earliest timer due by the target; ties run in the order they were made.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == timers_.end())
            break;
        now_ = next->second.due;
        std::function<void()> work = next->second.work;
        if (next->second.interval > Clock(0) )
            next->second.due += next->second.interval;
        else
            timers_.erase(next);
        work(); // may schedule or cancel timers
    }
    now_ = target;
}
