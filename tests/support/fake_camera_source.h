#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/camera_source.h"

// A camera whose frames the test hands in: each pushed frame is delivered once, in order, on the
// source's own delivery thread; pushEnd() makes it finish like the end of a file.
class FakeCameraSource final : public CameraSource {
public:
    // `filmsAnyShape`: the test pushes frames of the size asked, as a rendered scene makes them.
    explicit FakeCameraSource(bool live = true, bool opens = true, bool filmsAnyShape = false)
        : live_(live), opens_(opens), filmsAnyShape_(filmsAnyShape)
    {
    }
    ~FakeCameraSource() override { stop(); }

    std::string name() const override { return "fake camera"; }
    std::string model() const override { return "Fake Camera"; }
    bool start(const Settings &settings, FrameHandler onFrame,
               FinishedHandler onFinished) override;
    void stop() override;
    bool isRunning() const override;
    bool isLive() const override { return live_; }
    bool filmsAnyShape() const override { return filmsAnyShape_; }

    void push(const cv::Mat &frame);
    void pushEnd();
    // After the frames pushed so far, the source stops delivering by itself, as a camera that
    // fails or is unplugged does: it is no longer running and no FinishedHandler runs. A new
    // start() runs it again.
    void pushFailure();
    // Waits until every pushed frame has been handled.
    bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Settings of every successful start, in order.
    std::vector<Settings> starts() const;
    int stops() const;

private:
    void run();

    const bool live_;
    const bool opens_;
    const bool filmsAnyShape_;
    mutable std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::deque<cv::Mat> queue_; // an empty matrix marks the end of input
    bool busy_ = false;
    bool stopping_ = false;
    bool failing_ = false; // stop by itself once the queue is empty
    bool running_ = false;
    std::vector<Settings> starts_;
    int stops_ = 0;
    FrameHandler onFrame_;
    FinishedHandler onFinished_;
    std::thread thread_;
};

// A one-picture input (a photograph given as the input file) on a busy machine: start() returns
// only after its delivery thread has handed over the picture and finished, so the source is no
// longer running when the caller looks. What a caller makes of start() must not depend on
// seeing it run.
class EndsBeforeStartReturnsSource final : public CameraSource {
public:
    std::string name() const override { return "one picture"; }
    bool start(const Settings &settings, FrameHandler onFrame,
               FinishedHandler onFinished) override;
    void stop() override {}
    bool isRunning() const override { return false; }
    bool isLive() const override { return false; }

    std::atomic<int> delivered{0};
};
