#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/videoio.hpp>

#include <string>
#include <vector>

#include "capture/threaded_camera_source.h"

// A V4L2 camera (a webcam, a phone's camera) read through OpenCV's V4L2 backend, at the asked
// frame size and rate where the device allows it. The back camera is the first of the given
// devices, the front camera the second (the first again when there is only one).
//
// The device paces delivery. Frames that queue up in the driver while the handler is busy are
// skipped, so the handler always gets the newest one. stop() waits for a read in progress: at
// most the backend's timeout (10 s) when a camera stalls.
class V4l2CameraSource final : public ThreadedCameraSource {
public:
    explicit V4l2CameraSource(std::vector<std::string> devices);
    ~V4l2CameraSource() override;

    // The device in use, or the back camera's before the first start.
    std::string name() const override { return current_; }
    bool isLive() const override { return true; }

    // The video capture devices under `dir` (video0, video1 … in number order); nodes of other
    // kinds, such as the metadata nodes of USB cameras, are left out.
    static std::vector<std::string> availableDevices(const std::string &dir = "/dev");

    // The driver's controls of the device in use, and the LED class torch under `ledRoot`.
    std::unique_ptr<CaptureDevice> makeCaptureDevice(const std::string &ledRoot) override;

protected:
    // Waits for the first frame, so that a device that opens but cannot stream fails here.
    std::optional<Stream> open(const Settings &settings) override;
    // Runs on the delivery thread.
    ReadResult read(std::int64_t index, cv::Mat &bgra, const std::stop_token &stop) override;
    // Runs on the delivery thread.
    void close() override;

private:
    // Runs on the delivery thread. Grabs the newest frame the driver holds.
    bool grabNewest();

    const std::vector<std::string> devices_;
    std::string current_;
    cv::VideoCapture capture_;
    cv::Mat decoded_;
    double periodMs_ = 1000.0 / 30.0;
    bool pending_ = false; // a frame grabbed in open() waits for delivery
};
