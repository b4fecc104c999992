#include "app/start_up.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "capture/camera_source.h"
#include "platform/device.h"
#include "support/temp_home.h"

namespace {

// --orientation holds the "device" of a desktop that way from the start, and the camera screen,
// which asks for the orientation it last applied as it appears, asks for that one too.
TEST(StartUpTest, OrientationAskedForHoldsTheDeviceAndTheCameraScreensLastOrientation)
{
    TempHome home;
    CommandLine options;
    options.source = CommandLine::Source::synthetic;
    options.orientation = DeviceOrientation::landscapeLeft;

    const CameraViewController::Collaborators collaborators = startServices(options);
    QThreadPool::globalInstance()->waitForDone(); // the recovery of cut recordings

    EXPECT_EQ(Device::current().orientation(), DeviceOrientation::landscapeLeft);
    EXPECT_EQ(CameraViewController::lastDeviceOrientation(), 3);
    ASSERT_TRUE(collaborators.makeEngineCameraSource);
    EXPECT_EQ(collaborators.makeEngineCameraSource()->name(), "synthetic night scene");
    Device::current().setOrientationOverride(std::nullopt);
}

} // namespace
