#pragma once

#include <opencv2/core/types.hpp>

#include <mutex>
#include <string>

#include "capture/led_torch.h"
#include "capture/rational_time.h"

// The controls of a camera device: its sensitivity (ISO) and exposure time, the frame sizes it
// offers, and the torch. This base is a device without exposure controls (a video file): it
// offers no session preset of its own, refuses exposure settings, and its torch is the kernel
// LED class torch, if the machine has one. Subclasses add the controls a device has.
//
// Every operation may be called from any thread.
class CaptureDevice {
public:
    enum class TorchMode { Off, On };

    // What the device's current capture format allows.
    struct Format {
        float minISO = 0.0f;
        float maxISO = 0.0f;
        RationalTime minExposureDuration;
        RationalTime maxExposureDuration;
    };

    // The exposure in effect.
    struct Exposure {
        bool automatic = true;
        float iso = 0.0f;      // the set sensitivity; 0 while automatic
        RationalTime duration; // the set exposure time; 0 while automatic
    };

    // `name` for log lines; the torch is looked for under `ledRoot`.
    explicit CaptureDevice(std::string name, const std::string &ledRoot = LedTorch::kDefaultRoot);
    virtual ~CaptureDevice();
    CaptureDevice(const CaptureDevice &) = delete;
    CaptureDevice &operator=(const CaptureDevice &) = delete;

    virtual std::string name() const { return name_; }

    // --- capture formats and exposure ---
    // Whether the device can deliver frames of `size` (landscape, width x height).
    virtual bool supportsFrameSize(cv::Size size) const;
    virtual Format activeFormat() const { return {}; }
    virtual Exposure exposure() const { return {}; }
    // Fixes sensitivity and exposure time. False, after one log line "cannot set exposure of
    // <name>: <reason>", when the device has no such controls or refuses them.
    virtual bool setCustomExposure(float iso, RationalTime duration);
    // Returns to automatic exposure; false with a log line when the device refuses.
    virtual bool setAutomaticExposure();

    // --- torch ---
    virtual bool hasTorch() const;
    // Takes the device for a torch change; false with the reason when the torch cannot be
    // switched by this process. Pair with unlockForConfiguration().
    virtual bool lockForConfiguration(std::string &error);
    virtual void unlockForConfiguration();
    virtual TorchMode torchMode() const;
    // Turns the torch on at `level` (0 to 1); false with the reason when it cannot.
    virtual bool setTorchModeOnWithLevel(float level, std::string &error);
    // Turns the torch off; a failure is logged.
    virtual void setTorchModeOff();

protected:
    // True between lockForConfiguration() and unlockForConfiguration().
    bool isLocked() const;
    // Takes the lock without the torch check, for devices whose torch is their own.
    void setLocked(bool locked);

private:
    mutable std::mutex configurationMutex_; // guards locked_
    bool locked_ = false;
    const std::string name_;
    LedTorch torch_;
};
