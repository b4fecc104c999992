#pragma once

#include "capture/capture_device.h"

// Hears from a StillCamera about its device.
class StillCameraDelegate {
public:
    virtual ~StillCameraDelegate() = default;

    // Runs on the camera's delivery thread, with the first picture taken after an exposure
    // change (custom settings committed, or automatic exposure resumed) took effect.
    virtual void cameraUpdatedExposure(const CaptureDevice::Exposure &exposure) = 0;
};
