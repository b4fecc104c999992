/*
 * Runs a camera source on a delivery thread that waits for a frame's time, reads it and calls the
 * handler before it turns to the next. start() and stop() serialise on controlMutex_, while the
 * stop source and two atomics let a handler call either without waiting for its own thread. A run
 * ends on a stop request, the last frame or a failure; its thread object and handlers then stay
 * until the next start() or stop() joins and clears them.
 */
#include "capture/threaded_camera_source.h"

#include <QDebug>
#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/qt_scheduler.h"
#include "mediaio/yuv_frame.h"

namespace {

// When frame `index` falls due after the start, at `rate` frames per second.
Scheduler::Clock dueTime(std::int64_t index, double rate)
{
    return std::chrono::round<Scheduler::Clock>(
        std::chrono::duration<double>(double(index) / rate));
}

// The newest frame due `elapsed` after the start: the last index whose dueTime() has come.
std::int64_t newestDue(Scheduler::Clock elapsed, double rate)
{
    // Half a microsecond makes up for a due time rounded down. At 30 frames per second frame 1 is
    // due at 33,333 µs; 33,333 × 30 / 1e6 is 0.99999 and would give frame 0, while 33,333.5 gives
    // 1.000005 and so frame 1.
    const double microseconds = double(elapsed.count()) + 0.5; // dueTime() rounds
    return static_cast<std::int64_t>(std::floor(microseconds * rate / 1e6));
}

} // namespace

ThreadedCameraSource::ThreadedCameraSource(Opening opening) : opening_(opening)
{
}

ThreadedCameraSource::~ThreadedCameraSource()
{
    // Normally a no-op: the concrete source has stopped already (see the class comment).
    stop();
}

bool ThreadedCameraSource::start(const Settings &settings, FrameHandler onFrame,
                                 FinishedHandler onFinished)
{
    // Checked before controlMutex_ is taken: another thread's stop() may hold it while joining
    // this very thread, and waiting for it here would deadlock.
    if (std::this_thread::get_id() == deliveryThread_.load())
        return isRunning(); // from a handler: the thread cannot restart itself
    std::lock_guard control(controlMutex_);
    if (running_)
        return true;
    // Needed even when nothing runs any more: assigning to a std::thread that is still joinable
    // ends the process.
    joinThread(); // a run that ended by itself (last frame, failure) or was stopped by a handler

    std::optional<Stream> stream;
    if (opening_ == Opening::OnStartingThread) {
        stream = open(settings);
        if (!stream)
            return false;
        completeStream(*stream, settings);
    }

    settings_ = settings;
    onFrame_ = std::move(onFrame);
    onFinished_ = std::move(onFinished);
    std::stop_token stop;
    {
        std::lock_guard lock(stopMutex_);
        // A stop request cannot be withdrawn, so each run gets a fresh source; the old one would
        // end it at once.
        stopSource_ = std::stop_source();
        stop = stopSource_.get_token();
    }
    const Scheduler *clock = settings.clock ? settings.clock : &QtScheduler::shared();
    // Set before the thread exists. A short run clears the flag itself, and setting it afterwards
    // could overwrite that and leave a finished source marked as running.
    running_ = true;
    if (stream)
        thread_ = std::thread([this, s = *stream, clock, stop] { run(s, *clock, stop); });
    else
        thread_ = std::thread([this, clock, stop] { openAndRun(*clock, stop); });
    return true;
}

void ThreadedCameraSource::completeStream(Stream &stream, const Settings &settings)
{
    // Written as a negation so that NaN fails too. A stream rate of 0 with 25 asked for gives 25;
    // with 0 asked for as well it gives 30.
    if (!(stream.frameRate > 0.0) || !std::isfinite(stream.frameRate))
        stream.frameRate = settings.frameRate > 0.0 ? settings.frameRate : 30.0;
}

void ThreadedCameraSource::openAndRun(const Scheduler &clock, std::stop_token stop)
{
    deliveryThread_ = std::this_thread::get_id();
    std::optional<Stream> stream;
    // An exception that left the thread's function would end the process, so a throwing open() is
    // logged and handled like one that returns nothing.
    try {
        stream = open(settings_); // logs why it cannot
    } catch (const cv::Exception &e) {
        logFailure("open", name(), e.what());
    }
    if (!stream) {
        running_ = false;
        deliveryThread_ = std::thread::id();
        return;
    }
    completeStream(*stream, settings_);
    run(*stream, clock, std::move(stop));
}

void ThreadedCameraSource::stop()
{
    {
        // Requested before controlMutex_ is taken, so the run starts to end even while another
        // thread holds that mutex.
        std::lock_guard lock(stopMutex_);
        stopSource_.request_stop();
    }
    running_ = false;
    if (std::this_thread::get_id() == deliveryThread_.load())
        return; // from a handler: joining here would wait for ourselves
    std::lock_guard control(controlMutex_);
    joinThread();
}

bool ThreadedCameraSource::isRunning() const { return running_; }

void ThreadedCameraSource::setPlanarFrameHandler(PlanarFrameHandler handler)
{
    std::lock_guard control(controlMutex_);
    // The delivery thread reads this handler without a lock, so it must not change during a run.
    Q_ASSERT_X(!running_, "ThreadedCameraSource::setPlanarFrameHandler", "the source runs");
    onPlanarFrame_ = std::move(handler);
}

ThreadedCameraSource::ReadResult ThreadedCameraSource::readPlanar(std::int64_t index,
                                                                    cv::Mat &bgra,
                                                                    const YuvFrame *&planar,
                                                                    const std::stop_token &stop)
{
    // Null tells run() to deliver the matrix instead of planes.
    planar = nullptr;
    return read(index, bgra, stop);
}

void ThreadedCameraSource::joinThread()
{
    if (thread_.joinable())
        thread_.join();
    // Cleared only after the join, when the thread can no longer call them; this also frees what
    // they captured. The planar handler stays for the next run.
    onFrame_ = {};
    onFinished_ = {};
}

void ThreadedCameraSource::run(Stream stream, const Scheduler &clock, std::stop_token stop)
{
    deliveryThread_ = std::this_thread::get_id();
    const Scheduler::Clock begin = clock.now();
    bool ended = false; // the source delivered its last frame
    // Planes are handed out only to a handler that takes them, and never mirrored.
    const bool planes = onPlanarFrame_ && !settings_.mirrored;

    for (std::int64_t index = 0;;) {
        if (stream.pacing == Pacing::Clock) {
            // Due times count from the start of the run, not from the previous frame, so small
            // delays do not add up.
            if (!clock.sleepUntil(begin + dueTime(index, stream.frameRate), stop))
                break;
        } else if (stop.stop_requested()) {
            break;
        }

        try {
            const YuvFrame *planar = nullptr;
            const ReadResult result = planes ? readPlanar(index, buffer_, planar, stop)
                                             : read(index, buffer_, stop);
            if (result != ReadResult::Frame) {
                // Only End counts as finished; Failed and Stopped leave the loop without the
                // finished handler being called.
                ended = result == ReadResult::End;
                break;
            }
            if (planar) {
                onPlanarFrame_(*planar);
            } else {
                if (settings_.mirrored)
                    cv::flip(buffer_, buffer_, 1);
                cv::Mat frame = buffer_; // the handler may replace its matrix, not our buffer
                onFrame_(frame);
            }
        } catch (const cv::Exception &e) {
            qWarning().noquote() << QStringLiteral("cannot deliver frame %1 of %2: %3")
                                        .arg(index)
                                        .arg(QString::fromStdString(name()),
                                             QString::fromStdString(e.what()));
            break;
        }

        ++index;
        if (stream.pacing == Pacing::Clock) {
            // Frames that fell due while the handler was busy: all but the newest are dropped.
            index = std::max(index, newestDue(clock.now() - begin, stream.frameRate));
        }
    }

    close();
    // Cleared before the finished handler, which therefore sees a source that no longer runs.
    // deliveryThread_ is reset only after it, so a start() or stop() from that handler is still
    // recognised and does not join its own thread.
    running_ = false;
    if (ended && !stop.stop_requested() && onFinished_)
        onFinished_();
    deliveryThread_ = std::thread::id();
}

void ThreadedCameraSource::toBgra(const cv::Mat &frame, cv::Mat &bgra)
{
    switch (frame.channels()) {
    case 1:
        cv::cvtColor(frame, bgra, cv::COLOR_GRAY2BGRA);
        break;
    case 3:
        cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA);
        break;
    default:
        // Copied with its channels as they are, so the result is B, G, R, A only if the input has
        // that layout.
        frame.copyTo(bgra);
        break;
    }
}

void ThreadedCameraSource::logFailure(const std::string &action, const std::string &what,
                                      const std::string &reason)
{
    qWarning().noquote() << QString::fromStdString("cannot " + action + " " + what + ": " + reason);
}
