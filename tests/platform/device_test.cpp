#include "platform/device.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/sensor_proxy_bus.h"

namespace {

// Every orientation a device announced, in order.
struct Announcements {
    explicit Announcements(Device &device)
    {
        QObject::connect(&device, &Device::orientationDidChange,
                         [this](DeviceOrientation orientation) { seen.push_back(orientation); });
    }
    std::vector<DeviceOrientation> seen;
};

TEST(DeviceTest, AnOverrideStandsForTheSensorAndIsAnnouncedOncePerChange)
{
    Device device(/*readSensor=*/false);
    Announcements announced(device);
    EXPECT_FALSE(device.hasOrientationSensor());
    EXPECT_EQ(device.orientation(), DeviceOrientation::unknown) << "no sensor, nothing set";

    device.setOrientationOverride(DeviceOrientation::landscapeLeft);
    device.setOrientationOverride(DeviceOrientation::landscapeLeft);
    EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeLeft);
    device.setOrientationOverride(DeviceOrientation::faceUp);
    device.setOrientationOverride(std::nullopt);
    EXPECT_EQ(device.orientation(), DeviceOrientation::unknown);
    EXPECT_EQ(announced.seen, (std::vector<DeviceOrientation>{DeviceOrientation::landscapeLeft,
                                                              DeviceOrientation::faceUp,
                                                              DeviceOrientation::unknown}))
        << "a value set twice is announced once";
}

// On a desktop nothing but the app turns the device: a screen's request is what it reports.
TEST(DeviceTest, WithoutASensorARequestedOrientationBecomesTheOverride)
{
    Device device(/*readSensor=*/false);
    Announcements announced(device);
    EXPECT_EQ(device.requestedOrientation(), std::nullopt);

    device.requestOrientation(DeviceOrientation::landscapeRight);
    EXPECT_EQ(device.requestedOrientation(), DeviceOrientation::landscapeRight);
    EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeRight);
    device.requestOrientation(DeviceOrientation::portrait);
    EXPECT_EQ(device.orientationOverride(), DeviceOrientation::portrait);
    EXPECT_EQ(announced.seen, (std::vector<DeviceOrientation>{DeviceOrientation::landscapeRight,
                                                              DeviceOrientation::portrait}));
}

// The way a phone reports how it is held: iio-sensor-proxy on the system bus, read by QtSensors.
TEST(DeviceTest, ReadsTheOrientationThatIioSensorProxyReports)
{
    if (!isRerunChild()) {
        if (const std::string missing = SensorProxyBus::missing(); !missing.empty())
            GTEST_SKIP() << "no private system bus with a sensor proxy here: " << missing;
        SensorProxyBus bus;
        ASSERT_TRUE(bus.isRunning()) << bus.failure();
        // QtSensors finds the proxy when its plugins load: the bus must be there from the start.
        const ChildTestRun run = rerunThisTestInChild(bus.environment(), std::chrono::seconds(60));
        ASSERT_TRUE(run.finished) << run.output;
        ASSERT_FALSE(run.skipped) << run.output;
        EXPECT_EQ(run.exitCode, 0) << "the child process failed:\n" << run.output;
        return;
    }

    Device device;
    Announcements announced(device);
    ASSERT_TRUE(device.hasOrientationSensor());
    EXPECT_EQ(device.orientation(), DeviceOrientation::portrait) << "the proxy starts upright";

    struct Row {
        const char *reported;
        DeviceOrientation orientation;
        const char *why;
    };
    const Row rows[] = {
        {"left-up", DeviceOrientation::landscapeRight,
         "left edge up: turned clockwise, the home button on the left"},
        {"right-up", DeviceOrientation::landscapeLeft,
         "right edge up: turned counter-clockwise, the home button on the right"},
        {"bottom-up", DeviceOrientation::portraitUpsideDown, "upside down"},
        {"normal", DeviceOrientation::portrait, "upright again"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        announced.seen.clear();
        ASSERT_TRUE(SensorProxyBus::setAccelerometerOrientation(row.reported));
        ASSERT_TRUE(waitUntil([&] { return !announced.seen.empty(); }));
        EXPECT_EQ(announced.seen.back(), row.orientation);
        EXPECT_EQ(device.orientation(), row.orientation);
    }

    // An override outvotes the sensor until it is cleared; then the latest reading counts. A
    // second device without an override shows when the reading has arrived.
    Device witness;
    Announcements witnessed(witness);
    device.setOrientationOverride(DeviceOrientation::faceUp);
    announced.seen.clear();
    ASSERT_TRUE(SensorProxyBus::setAccelerometerOrientation("left-up"));
    ASSERT_TRUE(waitUntil([&] { return !witnessed.seen.empty(); }));
    drainMainQueue();
    EXPECT_TRUE(announced.seen.empty()) << "the reading changed nothing while overridden";
    EXPECT_EQ(device.orientation(), DeviceOrientation::faceUp);
    device.setOrientationOverride(std::nullopt);
    EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeRight);

    // A screen's request is recorded, but the sensor says how the device is held.
    device.requestOrientation(DeviceOrientation::portrait);
    EXPECT_EQ(device.requestedOrientation(), DeviceOrientation::portrait);
    EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeRight);
}

} // namespace
