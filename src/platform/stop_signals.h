#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a call of `onStop` on the main thread, so that a program stopped
// by Ctrl-C or by a shutdown ends like a normal stop and delivers its files, instead of dying
// with them half written. The signal handler only writes the signal's number into a pipe that
// the main thread's event loop reads. After the first signal both go back to their default
// action: a second one ends the process at once. One at a time; the handling that was there
// before comes back when it goes.
class StopSignals {
public:
    explicit StopSignals(std::function<void(int signal)> onStop);
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The signal that asked for the stop; 0 before one came.
    int received() const { return received_; }

    // The exit code of a program that a signal stopped: 128 + its number, as shells report it.
    int exitCode() const { return 128 + received_; }

private:
    std::function<void(int)> onStop_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int received_ = 0;
};
