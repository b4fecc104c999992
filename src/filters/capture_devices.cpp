/*
 * Picks the capture controls by the runtime type of the source, so a type not recognised here
 * still gets a device, built from its name and the LED root.
 */
#include "filters/capture_devices.h"

#include "filters/synthetic_capture_device.h"
#include "filters/v4l2_capture_device.h"
#include "platform/synthetic_night_scene.h"
#include "platform/v4l2_camera_source.h"

std::unique_ptr<CaptureDevice> makeCaptureDevice(CameraSource &source, const std::string &ledRoot)
{
    if (auto *scene = dynamic_cast<SyntheticNightScene *>(&source))
        return std::make_unique<SyntheticCaptureDevice>(*scene);
    // The lambda asks for the name when it is called, through a raw pointer to the source.
    if (auto *camera = dynamic_cast<V4l2CameraSource *>(&source))
        return std::make_unique<V4l2CaptureDevice>([camera] { return camera->name(); }, ledRoot);
    return std::make_unique<CaptureDevice>(source.name(), ledRoot);
}
