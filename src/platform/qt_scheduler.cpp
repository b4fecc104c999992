#include "platform/qt_scheduler.h"

#include <QTimer>

QtScheduler::QtScheduler()
{
    clock_.start();
}

QtScheduler::~QtScheduler()
{
    for (auto &[id, timer] : timers_)
        delete timer;
}

Scheduler::Clock QtScheduler::now() const
{
    return Clock(clock_.elapsed());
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
    it->second->deleteLater();
    timers_.erase(it);
}

Scheduler::TimerId QtScheduler::start(Clock interval, bool singleShot, std::function<void()> work)
{
    const TimerId id = nextId_++;
    auto *timer = new QTimer;
    timer->setSingleShot(singleShot);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, id, singleShot, work = std::move(work)] {
                         if (singleShot)
                             cancel(id);
                         work();
                     });
    timers_.emplace(id, timer);
    timer->start();
    return id;
}
