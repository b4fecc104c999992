#pragma once

#include <opencv2/core/mat.hpp>

#include <memory>
#include <string>
#include <vector>

#include "capture/camera_info.h"
#include "capture/threaded_camera_source.h"

// A V4L2 camera (a webcam, a phone's camera) streamed through memory-mapped buffers, at the asked
// frame size and rate where the device allows it. libv4lconvert turns the device's own format
// (MJPEG, YUYV …) into B-G-R; frames the device gives as B-G-R already are read in place. The back
// camera is the first of the given devices, the front camera the second (the first again when
// there is only one).
//
// The device paces delivery. Frames that queue up in the driver while the handler is busy are
// skipped unconverted, so the handler always gets the newest one and only that one is converted.
// A frame that cannot be converted (a damaged one) is skipped too, which is logged once. A read
// notices a stop request within a tenth of a second, so stop() returns promptly even when a camera
// stalls. A device that delivers no frame for five seconds (or three of its frame intervals, when
// those are longer), or none that can be converted, has stopped: delivery ends with a logged line.
class V4l2CameraSource final : public ThreadedCameraSource {
public:
    explicit V4l2CameraSource(std::vector<std::string> devices);
    ~V4l2CameraSource() override;

    // The device in use, or the back camera's before the first start.
    std::string name() const override { return current_; }
    // The device's card name ("Integrated Camera: Integrated C").
    std::string model() const override;
    bool isLive() const override { return true; }

    // The video capture devices under `dir` (video0, video1 … in number order), described by
    // their card names; nodes of other kinds, such as the metadata nodes of USB cameras, are
    // left out.
    static std::vector<CameraInfo> cameras(const std::string &dir = "/dev");
    // The paths of cameras().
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
    // The open device with its converter, mapped buffers and running stream (defined in the .cpp).
    class Device;

    const std::vector<std::string> devices_;
    std::string current_;
    // Made by open(), then used by the delivery thread alone, which drops it in close().
    std::unique_ptr<Device> device_;
};
