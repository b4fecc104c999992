#pragma once

#include <functional>

#include "capture/capture_device.h"

// The controls of a V4L2 camera, where the driver has them: ISO is the gain control's value
// (V4L2_CID_GAIN, its range the ISO range), the exposure time goes to V4L2_CID_EXPOSURE_ABSOLUTE
// in units of 100 µs, and automatic exposure to V4L2_CID_EXPOSURE_AUTO (and V4L2_CID_AUTOGAIN).
// Frame sizes are those the driver lists. The device node is opened for each operation, beside
// the capture that may be streaming from it.
class V4l2CaptureDevice final : public CaptureDevice {
public:
    // `devicePath` gives the node in use at the time of a call (it changes when the camera
    // switches between back and front).
    V4l2CaptureDevice(std::function<std::string()> devicePath, const std::string &ledRoot);

    std::string name() const override { return devicePath_(); }
    bool supportsFrameSize(cv::Size size) const override;
    Format activeFormat() const override;
    Exposure exposure() const override;
    bool setCustomExposure(float iso, RationalTime duration) override;
    bool setAutomaticExposure() override;

private:
    template <typename Change> bool changeControls(const Change &change);

    const std::function<std::string()> devicePath_;
    mutable std::mutex mutex_; // guards exposure_ and serialises control changes
    Exposure exposure_;
};
