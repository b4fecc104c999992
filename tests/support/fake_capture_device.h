#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

#include "capture/capture_device.h"

// Camera controls whose limits the test chooses and whose exposure changes it reads back. The
// torch is the LED class torch under the given folder, as on a real device.
class FakeCaptureDevice final : public CaptureDevice {
public:
    struct Settings {
        Format format{100.0f, 3200.0f, RationalTime::make(1, 8000), RationalTime::make(1, 3)};
        cv::Size largestFrame{1920, 1080}; // sizes up to this are offered
    };

    explicit FakeCaptureDevice(Settings settings, const std::string &ledRoot = "/nonexistent")
        : CaptureDevice("fake device", ledRoot), settings_(settings)
    {
    }

    bool supportsFrameSize(cv::Size size) const override
    {
        return size.width <= settings_.largestFrame.width &&
               size.height <= settings_.largestFrame.height;
    }
    Format activeFormat() const override { return settings_.format; }
    Exposure exposure() const override
    {
        std::lock_guard lock(mutex_);
        return exposure_;
    }
    bool setCustomExposure(float iso, RationalTime duration) override
    {
        std::lock_guard lock(mutex_);
        exposure_ = Exposure{false, iso, duration};
        changes_.push_back(exposure_);
        return true;
    }
    bool setAutomaticExposure() override
    {
        std::lock_guard lock(mutex_);
        exposure_ = Exposure{};
        changes_.push_back(exposure_);
        return true;
    }

    // Every exposure change, in order.
    std::vector<Exposure> changes() const
    {
        std::lock_guard lock(mutex_);
        return changes_;
    }

private:
    const Settings settings_;
    mutable std::mutex mutex_; // guards exposure_ and changes_
    Exposure exposure_;
    std::vector<Exposure> changes_;
};
