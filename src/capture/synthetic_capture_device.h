#pragma once

#include "capture/capture_device.h"

class SyntheticNightScene;

// The controls of the synthetic night scene, acting as a phone camera would: sensitivity and
// exposure time scale the scene's light as one gain (ISO 800 at 1/30 s is the scene as designed,
// and automatic exposure), so that a higher ISO or a longer time brightens it and raises its
// noise; the torch lights the foreground. It films any frame size up to 3840 x 2160, upright in
// portrait frames too.
class SyntheticCaptureDevice final : public CaptureDevice {
public:
    static constexpr float kMinISO = 100.0f;
    static constexpr float kMaxISO = 3200.0f;
    static constexpr float kAutomaticISO = 800.0f;
    static constexpr double kAutomaticSeconds = 1.0 / 30.0;

    // `scene` is borrowed and must outlive the device.
    explicit SyntheticCaptureDevice(SyntheticNightScene &scene);

    bool supportsFrameSize(cv::Size size) const override;
    Format activeFormat() const override;
    Exposure exposure() const override;
    bool setCustomExposure(float iso, RationalTime duration) override;
    bool setAutomaticExposure() override;

    bool hasTorch() const override { return true; }
    bool lockForConfiguration(std::string &error) override;
    TorchMode torchMode() const override;
    bool setTorchModeOnWithLevel(float level, std::string &error) override;
    void setTorchModeOff() override;

private:
    // Called with mutex_ held: hands gain and torch to the scene.
    void applyLocked();

    SyntheticNightScene &scene_;
    mutable std::mutex mutex_; // guards exposure_ and torch_
    Exposure exposure_;
    bool torch_ = false;
};
