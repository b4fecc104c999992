#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <string>

struct pw_context;
struct pw_core;
struct pw_thread_loop;

// A connection to a PipeWire daemon on a thread loop of its own: PipeWire runs the listeners of
// everything made on the connection on that loop's thread, with the loop's lock held. Other
// threads take the lock (Lock) to use those objects and wait() for the listeners' signals.
//
// Whoever makes objects on the connection (streams, proxies, listeners) destroys them, with the
// lock held, before the connection goes.
class PipeWireConnection {
public:
    // Connects, on a thread loop named `name`, through the descriptor that `remoteFd` gives (its
    // ownership passes to the connection; the camera portal gives such descriptors), or to the
    // user's daemon when it gives -1 or is empty; when it gives none, this app may not use
    // cameras (the desktop refused) and nothing is connected. Called on the caller's thread,
    // once. None, with the reason in `error` (kNotAllowed for a refusal), when it cannot connect.
    static constexpr const char *kNotAllowed = "the desktop does not allow this app to use cameras";
    static std::unique_ptr<PipeWireConnection> open(const std::function<std::optional<int>()> &remoteFd,
                                                    const char *name, std::string &error);

    // Stops the loop's thread, then disconnects.
    ~PipeWireConnection();
    PipeWireConnection(const PipeWireConnection &) = delete;
    PipeWireConnection &operator=(const PipeWireConnection &) = delete;

    pw_thread_loop *loop() const { return loop_; }
    pw_core *core() const { return core_; }
    // Whether it was made through a descriptor (the portal's) rather than to the user's daemon.
    bool throughDescriptor() const { return throughDescriptor_; }

    // Holds the loop's lock while it lives; listeners do not run meanwhile. The thread that holds
    // it may take it again.
    class Lock {
    public:
        explicit Lock(const PipeWireConnection &connection);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pw_thread_loop *loop_;
    };

    // With the lock held, off the loop's thread: waits until a listener signals, or at most
    // `timeout`.
    void wait(std::chrono::milliseconds timeout) const;
    // From a listener: wakes the threads in wait().
    void signal() const;

    // With the lock held: why the connection broke (the daemon went away or refused it, as the
    // daemon says); empty while it works.
    const std::string &failure() const { return failure_; }
    // With the lock held: the errno-style code of that failure (EPIPE, EACCES …); 0 while it
    // works.
    int failureCode() const { return failureCode_; }

private:
    PipeWireConnection() = default;
    // Runs on the loop's thread.
    static void onCoreError(void *data, std::uint32_t id, int seq, int res, const char *message);

    pw_thread_loop *loop_ = nullptr;
    pw_context *context_ = nullptr;
    pw_core *core_ = nullptr;
    bool throughDescriptor_ = false;
    struct Listener; // the core listener's hook, kept out of this header
    std::unique_ptr<Listener> listener_;
    std::string failure_; // guarded by the loop's lock
    int failureCode_ = 0; // guarded by the loop's lock
};
