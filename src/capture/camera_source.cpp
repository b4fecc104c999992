/*
 * Builds the plain device here because the header only forward-declares CaptureDevice.
 */
#include "capture/camera_source.h"

#include "capture/capture_device.h"

std::unique_ptr<CaptureDevice> CameraSource::makeCaptureDevice(const std::string &ledRoot)
{
    return std::make_unique<CaptureDevice>(name(), ledRoot);
}
