#include "nightcam/camera_controller.h"

#include <gtest/gtest.h>

#include "filters/render_view.h"
#include "platform/device.h"
#include "support/fake_camera_source.h"
#include "support/fake_capture_device.h"
#include "support/temp_home.h"

namespace {

// The app chooses the camera (a device, a file, the synthetic scene) before the shared pipeline
// is first used; once it exists, its camera can no longer be exchanged under it.
TEST(CameraControllerSharedTest, TakesTheConfiguredPlatformOnlyBeforeItsFirstUse)
{
    TempHome home;
    static Device held(/*readSensor=*/false); // outlives the shared pipeline, like its platform
    static int camerasMade = 0;
    CameraController::Platform platform;
    platform.makeCameraSource = [] {
        ++camerasMade;
        return std::make_unique<FakeCameraSource>();
    };
    platform.makeCaptureDevice = [](CameraSource &) {
        return std::make_unique<FakeCaptureDevice>(FakeCaptureDevice::Settings{}, "/nonexistent");
    };
    platform.ledClassRoot = "/nonexistent";
    platform.device = &held;
    ASSERT_TRUE(CameraController::configureShared(platform));

    CameraController &shared = CameraController::shared();
    RenderView view;
    EXPECT_TRUE(shared.setupCamera(&view));
    EXPECT_EQ(camerasMade, 1);
    EXPECT_EQ(&CameraController::shared(), &shared);

    EXPECT_FALSE(CameraController::configureShared(CameraController::Platform{}));
    shared.setVideoCamera(nullptr);
    EXPECT_TRUE(shared.setupCamera(&view));
    EXPECT_EQ(camerasMade, 2) << "the configured maker still makes the cameras";
    shared.setVideoCamera(nullptr); // no picture goes to the view after it
}

} // namespace
