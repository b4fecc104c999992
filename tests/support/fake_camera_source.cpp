/*
 * A test thread queues pictures and one delivery thread takes them out and calls the handlers,
 * with one mutex and one condition variable between them. Handlers run with the mutex released, so
 * they may push more frames or ask for the state. They must not call stop(), which joins the
 * thread they run on. Frames still queued when a run stops stay for the next start().
 */
#include "support/fake_camera_source.h"

bool FakeCameraSource::start(const Settings &settings, FrameHandler onFrame,
                             FinishedHandler onFinished)
{
    std::lock_guard lock(mutex_);
    // Starting again while running keeps the first run's handlers and records no settings.
    if (running_)
        return true;
    if (!opens_)
        return false;
    if (thread_.joinable())
        thread_.join(); // a run that ended by itself
    starts_.push_back(settings);
    onFrame_ = std::move(onFrame);
    onFinished_ = std::move(onFinished);
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void FakeCameraSource::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            // Joining under the lock cannot deadlock here: such a run cleared running_ in its last
            // locked section.
            if (thread_.joinable())
                thread_.join(); // a run that ended by itself has nothing left to do
            return;
        }
        stopping_ = true;
        ++stops_;
    }
    changed_.notify_all();
    // Joined with the mutex released, because run() needs it to see stopping_ and to clear busy_.
    thread_.join();
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool FakeCameraSource::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void FakeCameraSource::push(const cv::Mat &frame)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(frame.clone());
    }
    changed_.notify_all();
}

void FakeCameraSource::pushEnd()
{
    push(cv::Mat());
}

void FakeCameraSource::pushFailure()
{
    {
        std::lock_guard lock(mutex_);
        failing_ = true;
    }
    changed_.notify_all();
}

bool FakeCameraSource::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

std::vector<CameraSource::Settings> FakeCameraSource::starts() const
{
    std::lock_guard lock(mutex_);
    return starts_;
}

int FakeCameraSource::stops() const
{
    std::lock_guard lock(mutex_);
    return stops_;
}

// Runs on the fake's delivery thread.
void FakeCameraSource::run()
{
    for (;;) {
        cv::Mat frame;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || failing_ || !queue_.empty(); });
            if (stopping_)
                return;
            // Failure counts only once the queue is empty, so frames pushed before it are still
            // delivered.
            if (queue_.empty()) { // failing_
                failing_ = false;
                running_ = false;
                changed_.notify_all();
                return;
            }
            frame = queue_.front();
            queue_.pop_front();
            // Set in the same locked section as the pop, so waitIdle() never finds the queue empty
            // while a picture is still being handled.
            busy_ = true;
        }
        // The end marker does not end the thread: the source counts as running until stop() or a
        // failure.
        if (frame.empty()) {
            if (onFinished_)
                onFinished_();
        } else {
            onFrame_(frame);
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        changed_.notify_all();
    }
}

bool EndsBeforeStartReturnsSource::start(const Settings &settings, FrameHandler onFrame,
                                         FinishedHandler onFinished)
{
    // Capturing by reference works because join() comes before the arguments go out of scope.
    std::thread([&] {
        cv::Mat frame(settings.frameSize, CV_8UC4, cv::Scalar(20, 30, 40, 255));
        onFrame(frame);
        ++delivered;
        if (onFinished)
            onFinished();
    }).join();
    return true;
}
