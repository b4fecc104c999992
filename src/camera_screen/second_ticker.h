#pragma once

#include <functional>
#include <optional>

#include "platform/scheduler.h"

// A repeating one-second tick on the scheduler that its owner can stop: the self-timer, a timed
// exposure, and the running seconds of an exposure or a recording. Ticks stop with the object.
// Main thread only.
class SecondTicker {
public:
    explicit SecondTicker(Scheduler &scheduler) : scheduler_(scheduler) {}
    ~SecondTicker() { stop(); }
    SecondTicker(const SecondTicker &) = delete;
    SecondTicker &operator=(const SecondTicker &) = delete;

    // Calls `onTick` every second from now on, replacing any earlier ticks.
    void start(std::function<void()> onTick)
    {
        stop();
        timer_ = scheduler_.repeat(std::chrono::seconds(1), std::move(onTick));
    }
    void stop()
    {
        if (timer_)
            scheduler_.cancel(*timer_);
        timer_.reset();
    }
    bool running() const { return timer_.has_value(); }

private:
    Scheduler &scheduler_;
    std::optional<Scheduler::TimerId> timer_;
};
