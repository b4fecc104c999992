#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <map>

#include "platform/scheduler.h"

class QTimer;

// Scheduler on real time, with QTimer on the main thread's event loop.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    Clock now() const override;
    TimerId schedule(Clock delay, std::function<void()> work) override;
    TimerId repeat(Clock interval, std::function<void()> work) override;
    void cancel(TimerId id) override;

private:
    TimerId start(Clock interval, bool singleShot, std::function<void()> work);

    QElapsedTimer clock_;
    TimerId nextId_ = 1;
    std::map<TimerId, QTimer *> timers_; // owned; deleted when fired (single shot) or cancelled
};
