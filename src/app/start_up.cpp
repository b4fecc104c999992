#include "app/start_up.h"

#include "app/command_line.h"
#include "media/file_controller.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "platform/dispatch.h"

CameraViewController::Collaborators startServices(const CommandLine &options)
{
    if (options.orientation) {
        Device::current().setOrientationOverride(*options.orientation);
        // The camera screen asks for the orientation it last applied as it appears; on a desktop
        // that request turns the "device", so it must be the one asked for here.
        if (*options.orientation != DeviceOrientation::portrait)
            CameraViewController::setLastDeviceOrientation(int(*options.orientation));
    }

    CameraViewController::Collaborators collaborators;
    collaborators.makeEngineCameraSource = options.cameraSourceMaker();
    CameraController::Platform platform;
    platform.makeCameraSource = options.cameraSourceMaker();
    if (!CameraController::configureShared(std::move(platform)))
        qWarning("cannot choose the night-vision camera: the pipeline was already made");

    // Runs on a pool thread.
    dispatch::global([] { FileController::shared().recoverCutRecordings(); });
    return collaborators;
}
