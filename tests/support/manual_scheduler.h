#pragma once

#include <map>
#include <utility>

#include "platform/scheduler.h"

// Scheduler on virtual time: nothing runs until advance() moves the clock, then the timers that
// fall due run in time order, on the calling thread.
class ManualScheduler final : public Scheduler {
public:
    Clock now() const override { return now_; }
    TimerId schedule(Clock delay, std::function<void()> work) override;
    TimerId repeat(Clock interval, std::function<void()> work) override;
    void cancel(TimerId id) override;

    // Moves virtual time forward by `by`, running every timer that falls due on the way.
    void advance(Clock by);

    // Number of timers still pending.
    std::size_t pending() const { return timers_.size(); }

private:
    struct Timer {
        Clock due;
        Clock interval; // zero for a single shot
        std::function<void()> work;
    };

    Clock now_{0};
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
};
