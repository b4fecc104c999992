/*
 * Carries a signal out of its handler through a non-blocking pipe: onSignal() writes one byte, the
 * notifier wakes in the event loop, and its slot calls onStop_ for the first signal alone. The
 * pipe and the previous actions are shared by the whole process, because a signal handler has no
 * object to reach them through.
 */
#include "platform/stop_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe from the handler to the main thread; -1 while no StopSignals lives.
int pipeEnds[2] = {-1, -1};
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

// Runs in the signal handler, on any thread: async-signal-safe calls only.
void onSignal(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = savedErrno;
}

void restoreDefaults()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace

StopSignals::StopSignals(std::function<void(int signal)> onStop) : onStop_(std::move(onStop))
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the reading loop ends
    // once the pipe is empty. If this fails, the signals keep their earlier handling and onStop_
    // is never called.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "nocterra-cli: cannot catch Ctrl-C: %s\n", std::strerror(errno));
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char number = 0;
        while (::read(pipeEnds[0], &number, 1) == 1) {
            if (received_ != 0)
                continue;
            received_ = number;
            // Comes before onStop_, so a second signal works even while that call is still
            // running.
            restoreDefaults();
            const char *name = sigabbrev_np(received_);
            std::fprintf(stderr,
                         "\nnocterra-cli: SIG%s: finishing what was made so far (again to stop "
                         "at once)\n",
                         name ? name : "?");
            onStop_(received_);
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the pipe and its reader are ready.
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

StopSignals::~StopSignals()
{
    if (pipeEnds[0] < 0)
        return;
    if (received_ == 0) {
        sigaction(SIGINT, &previousInterrupt, nullptr);
        sigaction(SIGTERM, &previousTerminate, nullptr);
    }
    // The notifier goes before the descriptor it watches is closed.
    notifier_.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
