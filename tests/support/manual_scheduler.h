#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

#include "platform/scheduler.h"

// Scheduler on virtual time: nothing runs until advance() moves the clock, then the timers that
// fall due run in time order, on the calling thread, and threads asleep in sleepUntil() wake
// once the clock passes their time. Timers belong to the thread that advances the clock; now()
// and sleepUntil() serve any thread.
class ManualScheduler final : public Scheduler {
public:
    Clock now() const override;
    bool sleepUntil(Clock due, std::stop_token stop) const override;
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

    // Moves the clock to `time` and wakes the sleepers.
    void setNow(Clock time);

    mutable std::mutex mutex_; // guards now_
    mutable std::condition_variable_any moved_;
    Clock now_{0};
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
};
