/*
 * Runs delayed and repeated work through QTimer objects, kept in a map by id until they are
 * cancelled or, for single shots, fire. Time counts from construction on the steady clock, the
 * origin that sleepers wait against too. The map has no lock, so timers must be started and
 * cancelled on one thread.
 */
#include "platform/qt_scheduler.h"

#include <QTimer>

#include <condition_variable>
#include <mutex>

QtScheduler::QtScheduler() : start_(std::chrono::steady_clock::now())
{
}

QtScheduler::~QtScheduler()
{
    for (auto &[id, timer] : timers_)
        delete timer;
}

QtScheduler &QtScheduler::shared()
{
    static QtScheduler *const scheduler = new QtScheduler;
    return *scheduler;
}

Scheduler::Clock QtScheduler::now() const
{
    return std::chrono::duration_cast<Clock>(std::chrono::steady_clock::now() - start_);
}

bool QtScheduler::sleepUntil(Clock due, std::stop_token stop) const
{
    // Nothing but a stop request wakes this sleeper before its time.
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_until(lock, stop, start_ + due, [] { return false; });
    // The wait's own result is false whether time ran out or a stop came, so the token is asked.
    return !stop.stop_requested();
}

Scheduler::TimerId QtScheduler::schedule(Clock delay, std::function<void()> work)
{
    return start(delay, true, std::move(work));
}

Scheduler::TimerId QtScheduler::repeat(Clock interval, std::function<void()> work)
{
    return start(interval, false, std::move(work));
}

void QtScheduler::cancel(TimerId id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second->stop();
    // Work may cancel its own timer; deleting at once would destroy the lambda still running.
    it->second->deleteLater();
    timers_.erase(it);
}

Scheduler::TimerId QtScheduler::start(Clock interval, bool singleShot, std::function<void()> work)
{
    const TimerId id = nextId_++;
    auto *timer = new QTimer;
    timer->setSingleShot(singleShot);
    timer->setTimerType(Qt::PreciseTimer);
    // Rounds up so as not to fire early: 1500 µs becomes 2 ms.
    timer->setInterval(std::chrono::ceil<std::chrono::milliseconds>(interval));
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, id, singleShot, work = std::move(work)] {
                         // Removed before the work runs, so the work already finds its id unknown.
                         if (singleShot)
                             cancel(id);
                         work();
                     });
    timers_.emplace(id, timer);
    timer->start();
    return id;
}
