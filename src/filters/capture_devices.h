#pragma once

#include <memory>
#include <string>

#include "filters/capture_device.h"
#include "filters/led_torch.h"

class CameraSource;

// The controls for a camera source: the synthetic scene's own, a V4L2 camera's, or none (a
// video file and any other source). The torch is the LED class torch under `ledRoot`, except
// for the synthetic scene, whose torch lights the scene. `source` must outlive the device.
std::unique_ptr<CaptureDevice>
makeCaptureDevice(CameraSource &source, const std::string &ledRoot = LedTorch::kDefaultRoot);
