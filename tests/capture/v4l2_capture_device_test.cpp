/*
 * Checks that a V4l2CaptureDevice whose node does not exist answers queries with zeros or false,
 * and that its exposure setters fail with a log line while exposure stays automatic.
 */
#include "capture/v4l2_capture_device.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

// Real V4L2 controls need a camera; without one every control is missing, said once per call.
TEST(V4l2CaptureDeviceTest, AMissingDeviceHasNoControls)
{
    V4l2CaptureDevice device([] { return std::string("/dev/nonexistent-video"); }, "/nonexistent");
    EXPECT_EQ(device.name(), "/dev/nonexistent-video");
    EXPECT_FALSE(device.supportsFrameSize({1920, 1080}));
    const CaptureDevice::Format format = device.activeFormat();
    EXPECT_EQ(format.maxISO, 0.0f);
    EXPECT_EQ(format.maxExposureDuration.value, 0);
    EXPECT_FALSE(device.hasTorch());
    LogCapture log;
    EXPECT_FALSE(device.setCustomExposure(400.0f, RationalTime::make(1, 30)));
    EXPECT_FALSE(device.setAutomaticExposure());
    ASSERT_EQ(log.lines().size(), 2u);
    // rfind() from position 0 tests for a prefix: the reason after the colon is left open.
    EXPECT_EQ(log.lines()[0].rfind("cannot set exposure of /dev/nonexistent-video: ", 0), 0u)
        << log.lines()[0];
    EXPECT_TRUE(device.exposure().automatic);
}
