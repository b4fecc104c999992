/*
 * Maps the queue functions onto Qt: main-thread work is posted to the application object, whose
 * thread runs it, and global work goes to the shared thread pool.
 */
#include "platform/dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace dispatch {

namespace {

QObject *mainContext()
{
    QCoreApplication *app = QCoreApplication::instance();
    Q_ASSERT_X(app, "dispatch", "the main queue needs a QCoreApplication");
    return app;
}

// The pool uses these numbers only to order waiting work, larger first; they do not change a
// thread's scheduling.
int poolPriority(Priority priority)
{
    switch (priority) {
    case Priority::Background:
        return QThread::LowPriority;
    case Priority::High:
        return QThread::HighPriority;
    case Priority::Default:
        break;
    }
    return QThread::NormalPriority;
}

} // namespace

bool isMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void async(std::function<void()> work)
{
    // Queued even when called on the main thread, so `work` never runs inside this call.
    QMetaObject::invokeMethod(mainContext(), std::move(work), Qt::QueuedConnection);
}

void sync(std::function<void()> work)
{
    // A blocking queued call to the caller's own thread would deadlock, so the work runs directly
    // here.
    if (isMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(mainContext(), std::move(work), Qt::BlockingQueuedConnection);
}

void global(std::function<void()> work, Priority priority)
{
    QThreadPool::globalInstance()->start(QRunnable::create(std::move(work)),
                                         poolPriority(priority));
}

void after(std::chrono::milliseconds delay, std::function<void()> work)
{
    QTimer::singleShot(delay, mainContext(), std::move(work));
}

} // namespace dispatch
