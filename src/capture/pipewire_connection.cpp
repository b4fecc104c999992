/*
 * Connects to a PipeWire daemon on a thread loop of the connection's own and takes everything
 * apart again. open() makes the loop, the context and the core in that order, since each builds on
 * the one before, and then listens for core errors. Such an error is stored on the loop's thread
 * and wakes the threads in wait(), which read it under the same lock.
 */
#include "capture/pipewire_connection.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <ctime>
#include <mutex>

#include <pipewire/pipewire.h>

// Allocated on its own so that the hook keeps its address while PipeWire has it linked into the
// core's listener list.
struct PipeWireConnection::Listener {
    spa_hook hook{};
};

namespace {

// libpipewire is set up once per process, on first use; it stays for the process's life.
void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

std::unique_ptr<PipeWireConnection> PipeWireConnection::open(const std::function<std::optional<int>()> &remoteFd,
                                                             const char *name, std::string &error)
{
    initialisePipeWire();
    // Owned from the start: every early return below runs the destructor, which skips the parts
    // that are still null.
    std::unique_ptr<PipeWireConnection> connection(new PipeWireConnection);
    connection->loop_ = pw_thread_loop_new(name, nullptr);
    if (!connection->loop_) {
        error = std::string("cannot make PipeWire's thread loop: ") + std::strerror(errno);
        return nullptr;
    }
    connection->context_ = pw_context_new(pw_thread_loop_get_loop(connection->loop_), nullptr, 0);
    if (!connection->context_) {
        error = std::string("cannot set up PipeWire: ") + std::strerror(errno);
        return nullptr;
    }
    if (pw_thread_loop_start(connection->loop_) < 0) {
        error = "cannot start PipeWire's thread loop";
        return nullptr;
    }
    // Asked before the lock is taken, so an answer that takes long does not hold up the loop's
    // thread.
    const std::optional<int> remote = remoteFd ? remoteFd() : -1;
    if (!remote) {
        error = kNotAllowed;
        return nullptr;
    }
    const int fd = *remote;
    // The loop's thread runs by now, so the core is made under the lock. Declared after the
    // connection, the lock is released first on a failed return; the destructor's stop of the loop
    // needs it free.
    Lock lock(*connection);
    connection->throughDescriptor_ = fd >= 0;
    // The connection owns the descriptor from here on, and closes it when it goes or fails.
    connection->core_ = fd >= 0 ? pw_context_connect_fd(connection->context_, fd, nullptr, 0)
                                : pw_context_connect(connection->context_, nullptr, 0);
    if (!connection->core_) {
        error = std::string(fd >= 0 ? "cannot connect through the given descriptor: "
                                    : "cannot connect to PipeWire: ") +
                std::strerror(errno);
        return nullptr;
    }
    // PipeWire keeps a pointer to this table rather than a copy, so it has to outlive every
    // listener.
    static const pw_core_events events = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = &PipeWireConnection::onCoreError;
        return e;
    }();
    connection->listener_ = std::make_unique<Listener>();
    // Still under the lock taken before connecting: the loop's thread cannot report an error
    // before the listener is in place.
    pw_core_add_listener(connection->core_, &connection->listener_->hook, &events,
                         connection.get());
    return connection;
}

PipeWireConnection::~PipeWireConnection()
{
    // The loop's thread goes first, so that no listener runs while the rest is taken apart.
    if (loop_)
        pw_thread_loop_stop(loop_);
    if (listener_)
        spa_hook_remove(&listener_->hook);
    if (core_)
        pw_core_disconnect(core_);
    if (context_)
        pw_context_destroy(context_);
    // Last, because the context and the core were built on this loop.
    if (loop_)
        pw_thread_loop_destroy(loop_);
}

PipeWireConnection::Lock::Lock(const PipeWireConnection &connection) : loop_(connection.loop_)
{
    pw_thread_loop_lock(loop_);
}

PipeWireConnection::Lock::~Lock()
{
    pw_thread_loop_unlock(loop_);
}

void PipeWireConnection::wait(std::chrono::milliseconds timeout) const
{
    timespec until{};
    // Turns the timeout into a deadline on the loop's clock: 250 ms becomes now plus 250,000,000
    // ns. A timeout and a signal return alike, so callers check their condition again.
    pw_thread_loop_get_time(loop_, &until,
                            std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count());
    pw_thread_loop_timed_wait_full(loop_, &until);
}

void PipeWireConnection::signal() const
{
    pw_thread_loop_signal(loop_, false);
}

// Runs on the loop's thread.
void PipeWireConnection::onCoreError(void *data, std::uint32_t id, int, int res,
                                     const char *message)
{
    auto *connection = static_cast<PipeWireConnection *>(data);
    // Errors of single objects go to their owners' listeners; these are the connection's own.
    if (id != PW_ID_CORE || !connection->failure_.empty())
        return;
    // PipeWire reports results as negative errno values: -32 is stored as 32 (EPIPE). Only the
    // first failure is kept, as later ones tend to follow from it.
    connection->failureCode_ = res < 0 ? -res : res;
    connection->failure_ = message && *message ? message : std::strerror(connection->failureCode_);
    connection->signal();
}
