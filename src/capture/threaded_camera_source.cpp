#include "capture/threaded_camera_source.h"

#include <QDebug>
#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

ThreadedCameraSource::~ThreadedCameraSource()
{
    // Normally a no-op: the concrete source has stopped already (see the class comment).
    stop();
}

bool ThreadedCameraSource::start(const Settings &settings, FrameHandler onFrame,
                                 FinishedHandler onFinished)
{
    if (std::this_thread::get_id() == deliveryThread_.load())
        return isRunning(); // from a handler: the thread cannot restart itself
    std::lock_guard control(controlMutex_);
    if (running_)
        return true;
    joinThread(); // a run that ended by itself (last frame, failure) or was stopped by a handler

    std::optional<Stream> stream = open(settings);
    if (!stream)
        return false;
    if (!(stream->frameRate > 0.0) || !std::isfinite(stream->frameRate))
        stream->frameRate = settings.frameRate > 0.0 ? settings.frameRate : 30.0;

    settings_ = settings;
    onFrame_ = std::move(onFrame);
    onFinished_ = std::move(onFinished);
    {
        std::lock_guard lock(stopMutex_);
        stopRequested_ = false;
    }
    running_ = true;
    thread_ = std::thread([this, s = *stream] { run(s); });
    return true;
}

void ThreadedCameraSource::stop()
{
    {
        std::lock_guard lock(stopMutex_);
        stopRequested_ = true;
    }
    stopChanged_.notify_all();
    running_ = false;
    if (std::this_thread::get_id() == deliveryThread_.load())
        return; // from a handler: joining here would wait for ourselves
    std::lock_guard control(controlMutex_);
    joinThread();
}

bool ThreadedCameraSource::isRunning() const { return running_; }

void ThreadedCameraSource::joinThread()
{
    if (thread_.joinable())
        thread_.join();
    onFrame_ = {};
    onFinished_ = {};
}

bool ThreadedCameraSource::waitUntil(std::chrono::steady_clock::time_point due)
{
    std::unique_lock lock(stopMutex_);
    return !stopChanged_.wait_until(lock, due, [this] { return stopRequested_; });
}

bool ThreadedCameraSource::stopAsked()
{
    std::lock_guard lock(stopMutex_);
    return stopRequested_;
}

void ThreadedCameraSource::run(Stream stream)
{
    using Clock = std::chrono::steady_clock;
    deliveryThread_ = std::this_thread::get_id();
    const std::chrono::duration<double> period(1.0 / stream.frameRate);
    const Clock::time_point begin = Clock::now();
    bool ended = false; // the source delivered its last frame

    for (std::int64_t index = 0;;) {
        if (stream.pacing == Pacing::Clock) {
            const auto due = begin + std::chrono::duration_cast<Clock::duration>(index * period);
            if (!waitUntil(due))
                break;
        } else if (stopAsked()) {
            break;
        }

        try {
            const ReadResult result = read(index, buffer_);
            if (result != ReadResult::Frame) {
                ended = result == ReadResult::End;
                break;
            }
            if (settings_.mirrored)
                cv::flip(buffer_, buffer_, 1);
            cv::Mat frame = buffer_; // the handler may replace its matrix, not our buffer
            onFrame_(frame);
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
            const auto dueNow =
                static_cast<std::int64_t>(std::floor((Clock::now() - begin) / period));
            index = std::max(index, dueNow);
        }
    }

    close();
    running_ = false;
    if (ended && !stopAsked() && onFinished_)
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
        frame.copyTo(bgra);
        break;
    }
}

void ThreadedCameraSource::logFailure(const std::string &action, const std::string &what,
                                      const std::string &reason)
{
    qWarning().noquote() << QString::fromStdString("cannot " + action + " " + what + ": " + reason);
}
