#pragma once

#include "camera_screen/camera_view_controller.h"
#include "capture/camera_sources.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"

// What a camera screen borrows, filming the synthetic night scene: a device held as set (no
// sensor) and the night-vision pipeline. Must outlive the screen made from collaborators().
struct SyntheticCameraParts {
    SyntheticCameraParts() : pipeline(platform(device)) {}

    // The screen's collaborators naming these parts (and `files`, if any).
    CameraViewController::Collaborators collaborators(FileController *files = nullptr)
    {
        CameraViewController::Collaborators parts;
        parts.device = &device;
        parts.cameraController = &pipeline;
        parts.fileController = files;
        parts.makeEngineCameraSource = [] { return makeSyntheticCameraSource(); };
        return parts;
    }

    Device device{/*readSensor=*/false};
    CameraController pipeline;

private:
    static CameraController::Platform platform(Device &device)
    {
        CameraController::Platform platform;
        platform.makeCameraSource = [] { return makeSyntheticCameraSource(); };
        platform.device = &device;
        return platform;
    }
};
