#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Timers and delays of the screens. Product code uses QtScheduler; tests drive a scheduler with
// virtual time so that a ten-second countdown takes no time at all.
class Scheduler {
public:
    using TimerId = std::uint64_t;
    using Clock = std::chrono::milliseconds;

    virtual ~Scheduler() = default;

    // Milliseconds since the scheduler was made.
    virtual Clock now() const = 0;

    // Runs `work` once on the main thread after `delay`. Returns an id for cancel().
    virtual TimerId schedule(Clock delay, std::function<void()> work) = 0;

    // Runs `work` on the main thread every `interval` until cancelled.
    virtual TimerId repeat(Clock interval, std::function<void()> work) = 0;

    // Stops a pending or repeating timer; unknown or finished ids are ignored.
    virtual void cancel(TimerId id) = 0;
};
