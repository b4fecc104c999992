#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

// Time for the whole app: the timers and delays of the screens, and the clock that live capture
// reads to time pictures and sound and to pace cameras. Product code uses QtScheduler (real
// time); tests drive a scheduler with virtual time, so that a ten-second countdown or a second
// of filming takes no time at all.
class Scheduler {
public:
    using TimerId = std::uint64_t;
    // Times and durations of the scheduler, in microseconds.
    using Clock = std::chrono::microseconds;

    virtual ~Scheduler() = default;

    // Time since the scheduler was made. Any thread.
    virtual Clock now() const = 0;

    // Blocks the calling thread until now() reaches `due` or `stop` is requested; false when a
    // stop has been requested (also one that came before the call). Any thread but the one that
    // moves the time on (the main thread).
    virtual bool sleepUntil(Clock due, std::stop_token stop) const = 0;

    // Runs `work` once on the main thread after `delay`. Returns an id for cancel().
    virtual TimerId schedule(Clock delay, std::function<void()> work) = 0;

    // Runs `work` on the main thread every `interval` until cancelled.
    virtual TimerId repeat(Clock interval, std::function<void()> work) = 0;

    // Stops a pending or repeating timer; unknown or finished ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // `time` in seconds.
    static double seconds(Clock time) { return std::chrono::duration<double>(time).count(); }
};
