#pragma once

#include <chrono>
#include <functional>

// The platform's queues, realised on Qt: the main queue is the Qt event loop of the
// QCoreApplication, the global queues are QThreadPool::globalInstance().
namespace dispatch {

enum class Priority { Background, Default, High };

// True on the thread that runs the application's event loop.
bool isMainThread();

// Runs `work` on the main thread, after everything already queued there.
void async(std::function<void()> work);

// Runs `work` on the main thread and waits until it has run. Runs it at once when called on the
// main thread.
void sync(std::function<void()> work);

// Runs `work` on a pool thread at the given priority.
void global(std::function<void()> work, Priority priority = Priority::Default);

// Runs `work` on the main thread once `delay` has passed.
void after(std::chrono::milliseconds delay, std::function<void()> work);

} // namespace dispatch
