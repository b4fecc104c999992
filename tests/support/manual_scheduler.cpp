/*
 * Holds a clock that moves only in advance(), which jumps from one due time to the next and runs
 * that timer's work there, so now() inside the work gives the time it was due.
 */
#include "support/manual_scheduler.h"

Scheduler::Clock ManualScheduler::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualScheduler::sleepUntil(Clock due, std::stop_token stop) const
{
    std::unique_lock lock(mutex_);
    moved_.wait(lock, stop, [&] { return now_ >= due; });
    // False once a stop is requested, even if the time has been reached too.
    return !stop.stop_requested();
}

Scheduler::TimerId ManualScheduler::schedule(Clock delay, std::function<void()> work)
{
    const TimerId id = nextId_++;
    timers_.emplace(id, Timer{now() + delay, Clock(0), std::move(work)});
    return id;
}

Scheduler::TimerId ManualScheduler::repeat(Clock interval, std::function<void()> work)
{
    const TimerId id = nextId_++;
    timers_.emplace(id, Timer{now() + interval, interval, std::move(work)});
    return id;
}

void ManualScheduler::cancel(TimerId id)
{
    timers_.erase(id);
}

void ManualScheduler::advance(Clock by)
{
    const Clock target = now() + by;
    for (;;) {
        // The earliest timer due by the target; ties run in the order they were made.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= target &&
                (next == timers_.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == timers_.end())
            break;
        setNow(next->second.due);
        std::function<void()> work = next->second.work;
        // Moved on or erased before the work runs, so the work may cancel its own timer. With an
        // interval of 10, advancing from 0 by 25 runs it at 10 and 20 and leaves it due at 30.
        if (next->second.interval > Clock(0))
            next->second.due += next->second.interval;
        else
            timers_.erase(next);
        work(); // may schedule or cancel timers
    }
    setNow(target);
}

void ManualScheduler::setNow(Clock time)
{
    {
        std::lock_guard lock(mutex_);
        now_ = time;
    }
    moved_.notify_all();
}
