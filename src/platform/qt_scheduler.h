#pragma once

#include <QObject>

#include <chrono>
#include <map>

#include "platform/scheduler.h"

class QTimer;

// Scheduler on real time (the monotonic clock), with QTimer on the main thread's event loop.
// Timers belong to the main thread; now() and sleepUntil() serve any thread.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    // The real-time scheduler that product code shares; made at first use, never released.
    static QtScheduler &shared();

    Clock now() const override;
    bool sleepUntil(Clock due, std::stop_token stop) const override;
    TimerId schedule(Clock delay, std::function<void()> work) override;
    TimerId repeat(Clock interval, std::function<void()> work) override;
    void cancel(TimerId id) override;

private:
    TimerId start(Clock interval, bool singleShot, std::function<void()> work);

    const std::chrono::steady_clock::time_point start_;
    TimerId nextId_ = 1;
    std::map<TimerId, QTimer *> timers_; // owned; deleted when fired (single shot) or cancelled
};
