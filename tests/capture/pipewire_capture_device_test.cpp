/*
 * Checks how exposure requests become values for a camera node's named controls, and how a device
 * behaves before and after those controls are known. The table test calls the device's static
 * mapping functions directly, without a node. The other two tests put a whole device on a
 * FakeNode: the device registers a handler, know() stores the controls and calls it, and whatever
 * the device then sends ends up in the node's sets. Everything runs on the test's own thread, so
 * results can be checked right after each call.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/pipewire_capture_device.h"
#include "support/log_capture.h"

// The controls as PipeWire's libcamera and V4L2 plugins list them (their PropInfo): names,
// types and ranges as those plugins give them for a phone's sensor and a webcam. The camera path
// itself, nodes with and without controls, is tested on a real PipeWire session in
// pipewire_camera_source_test.cpp.

namespace {

using Type = PipeWireControl::Type;
using Values = std::vector<std::pair<std::string, double>>;

PipeWireControl control(std::uint32_t id, std::string name, Type type, double low, double high,
                        std::vector<double> choices = {})
{
    // The low bound is passed twice, as the range's start and again in the field after the high
    // bound.
    return PipeWireControl{id, std::move(name), type, low, high, low, std::move(choices)};
}

// AeEnable must stay first: the table test erases the first entry to build the newer variant.
const std::vector<PipeWireControl> kLibcamera = {
    control(1, "AeEnable", Type::Bool, 0, 1),
    control(2, "ExposureTime", Type::Int, 100, 1000000),
    control(3, "AnalogueGain", Type::Float, 1.0, 16.0),
    control(4, "Brightness", Type::Float, -1.0, 1.0),
};
// Auto Exposure must stay at index 1, where the table test replaces it. Its choices leave out 2
// although the range 1 to 3 covers it, so a mode has to be picked from the choices and not from
// the range.
const std::vector<PipeWireControl> kV4l2 = {
    control(10, "Brightness", Type::Int, 0, 255),
    control(11, "Auto Exposure", Type::Int, 1, 3, {1, 3}),
    control(12, "Exposure Time, Absolute", Type::Int, 3, 2047),
    control(13, "Gain", Type::Int, 0, 255),
    control(14, "Gain, Automatic", Type::Bool, 0, 1),
};

// The values as names, to compare with a table.
Values named(const std::vector<std::pair<PipeWireControl, double>> &values)
{
    // The order is kept, so the comparisons also prove that the switches to manual are sent before
    // the time and gain they make room for.
    Values out;
    for (const auto &[c, value] : values)
        out.emplace_back(c.name, value);
    return out;
}

// A camera node whose controls a test sets, recording what the device asks of it.
class FakeNode final : public PipeWireCaptureDevice::Node {
public:
    std::string nodeName() const override { return "fake"; }
    std::optional<std::vector<PipeWireControl>> controls() const override { return controls_; }
    bool offersFrameSize(cv::Size size) const override { return size == cv::Size(640, 480); }
    bool setControls(const std::vector<std::pair<PipeWireControl, double>> &values,
                     std::string &error) override
    {
        // Recorded before the answer is decided, so a refused change shows up in sets too.
        sets.push_back(named(values));
        error = refusal;
        return refusal.empty();
    }
    void setControlsKnownHandler(std::function<void()> handler) override
    {
        // An empty function takes the handler away again, which hasHandler() then reports.
        handler_ = std::move(handler);
    }

    // The node's controls become known, as when a run's node has answered.
    void know(std::vector<PipeWireControl> controls)
    {
        // Stored before the handler runs, so a device that asks for controls() from inside it
        // already sees the new list.
        controls_ = std::move(controls);
        if (handler_)
            handler_();
    }
    bool hasHandler() const { return bool(handler_); }

    // One entry for each setControls() call, oldest first.
    std::vector<Values> sets;
    std::string refusal; // empty: every change is taken

private:
    // Empty until know() is called, which differs from a known list that has no exposure controls
    // in it.
    std::optional<std::vector<PipeWireControl>> controls_;
    std::function<void()> handler_;
};

} // namespace

TEST(PipeWireCaptureDevice, MapsTheExposureControlsOfLibcameraAndV4l2NodesByTheirNames)
{
    struct Case {
        const char *what;
        std::vector<PipeWireControl> controls;
        float minISO, maxISO;
        RationalTime minTime, maxTime;
        Values manual;    // for ISO 400 and 1/10 s
        Values automatic; // back to automatic
    };
    std::vector<PipeWireControl> newerLibcamera = kLibcamera;
    newerLibcamera.erase(newerLibcamera.begin()); // no AeEnable, the two modes instead
    newerLibcamera.push_back(control(5, "ExposureTimeMode", Type::Int, 0, 1, {0, 1}));
    newerLibcamera.push_back(control(6, "AnalogueGainMode", Type::Int, 0, 1, {0, 1}));
    std::vector<PipeWireControl> autoOnlyMenu = kV4l2;
    autoOnlyMenu[1] = control(11, "Auto Exposure", Type::Int, 0, 1, {0, 1});
    // Each row asks for ISO 400 and 1/10 s. For libcamera that is 100000 µs and a gain of 400 /
    // 100 = 4.0; for V4L2 it is 1000 units of 100 µs, and 400 is cut to the gain's top value, 255.
    const Case cases[] = {
        {"libcamera: microseconds, ISO 100 a gain step",
         kLibcamera,
         100,
         1600,
         RationalTime::make(100, 1000000),
         RationalTime::make(1000000, 1000000),
         {{"AeEnable", 0}, {"ExposureTime", 100000}, {"AnalogueGain", 4.0}},
         {{"AeEnable", 1}}},
        {"newer libcamera: the exposure and gain modes",
         newerLibcamera,
         100,
         1600,
         RationalTime::make(100, 1000000),
         RationalTime::make(1000000, 1000000),
         {{"ExposureTimeMode", 1},
          {"AnalogueGainMode", 1},
          {"ExposureTime", 100000},
          {"AnalogueGain", 4.0}},
         {{"ExposureTimeMode", 0}, {"AnalogueGainMode", 0}}},
        {"V4L2: 100 µs units, the gain's value the ISO, clamped to its range",
         kV4l2,
         0,
         255,
         RationalTime::make(3, 10000),
         RationalTime::make(2047, 10000),
         {{"Auto Exposure", 1},
          {"Gain, Automatic", 0},
          {"Exposure Time, Absolute", 1000},
          {"Gain", 255}},
         {{"Auto Exposure", 3}, {"Gain, Automatic", 1}}},
        {"V4L2 without aperture priority: full auto",
         autoOnlyMenu,
         0,
         255,
         RationalTime::make(3, 10000),
         RationalTime::make(2047, 10000),
         {{"Auto Exposure", 1},
          {"Gain, Automatic", 0},
          {"Exposure Time, Absolute", 1000},
          {"Gain", 255}},
         {{"Auto Exposure", 0}, {"Gain, Automatic", 1}}},
        {"no exposure controls",
         {control(4, "Brightness", Type::Float, -1, 1)},
         0,
         0,
         {},
         {},
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto exposure = PipeWireCaptureDevice::exposureControlsOf(c.controls);
        // A row with no manual values is one where no exposure controls should be found.
        EXPECT_EQ(exposure.any(), !c.manual.empty());
        const CaptureDevice::Format format = PipeWireCaptureDevice::formatOf(exposure);
        EXPECT_FLOAT_EQ(format.minISO, c.minISO);
        EXPECT_FLOAT_EQ(format.maxISO, c.maxISO);
        EXPECT_EQ(format.minExposureDuration, c.minTime);
        EXPECT_EQ(format.maxExposureDuration, c.maxTime);
        EXPECT_EQ(
            named(PipeWireCaptureDevice::manualValues(exposure, 400, RationalTime::make(1, 10))),
            c.manual);
        EXPECT_EQ(named(PipeWireCaptureDevice::automaticValues(exposure)), c.automatic);
    }
}

TEST(PipeWireCaptureDevice, KeepsASettingMadeBeforeTheControlsAreKnownForWhenTheyAre)
{
    QTemporaryDir leds;
    // Declared outside the block so that it outlives the device and can be looked at after the
    // device is destroyed.
    FakeNode node;
    {
        PipeWireCaptureDevice device(node, leds.path().toStdString());
        EXPECT_TRUE(node.hasHandler());
        EXPECT_EQ(device.activeFormat().maxISO, 0.0f); // not known yet
        // Succeeds although nothing can be sent yet: the setting is only kept.
        EXPECT_TRUE(device.setCustomExposure(800, RationalTime::make(1, 4)));
        EXPECT_TRUE(node.sets.empty());
        EXPECT_FALSE(device.exposure().automatic);

        node.know(kLibcamera); // the camera started and its node answered
        ASSERT_EQ(node.sets.size(), 1u);
        // The kept setting arrives as one call: 1/4 s is 250000 µs and ISO 800 is a gain of 8.0.
        EXPECT_EQ(node.sets[0],
                  (Values{{"AeEnable", 0}, {"ExposureTime", 250000}, {"AnalogueGain", 8.0}}));
        EXPECT_FLOAT_EQ(device.activeFormat().maxISO, 1600);

        // Known from now on: at once; and automatic again undoes the switch.
        EXPECT_TRUE(device.setCustomExposure(200, RationalTime::make(1, 30)));
        // 1/30 s is 33333.3 µs, sent as a whole number to the integer control.
        EXPECT_EQ(node.sets.back(),
                  (Values{{"AeEnable", 0}, {"ExposureTime", 33333}, {"AnalogueGain", 2.0}}));
        EXPECT_TRUE(device.setAutomaticExposure());
        EXPECT_EQ(node.sets.back(), (Values{{"AeEnable", 1}}));
        EXPECT_TRUE(device.exposure().automatic);

        // The next start answers again: automatic stays automatic.
        const std::size_t before = node.sets.size();
        node.know(kLibcamera);
        // Automatic is sent again because this device has changed the exposure before; one that
        // never did sends nothing, as the next test shows.
        EXPECT_EQ(node.sets.size(), before + 1);
        EXPECT_EQ(node.sets.back(), (Values{{"AeEnable", 1}}));
        EXPECT_TRUE(device.supportsFrameSize({640, 480}));
        EXPECT_EQ(device.name(), "fake");
    }
    EXPECT_FALSE(node.hasHandler()); // a device gone hears no more of the camera
}

TEST(PipeWireCaptureDevice, ARefusedChangeFailsWithOneLogLineAndKeepsTheExposure)
{
    QTemporaryDir leds;
    FakeNode node;
    PipeWireCaptureDevice device(node, leds.path().toStdString());
    EXPECT_TRUE(device.setAutomaticExposure()); // never changed: nothing to undo
    node.know(kV4l2);
    EXPECT_TRUE(node.sets.empty());
    node.refusal = "this app may not change its controls";
    LogCapture log;
    // Both values lie within the node's ranges (1/50 s is 200 units), so only the refusal can make
    // this fail.
    EXPECT_FALSE(device.setCustomExposure(100, RationalTime::make(1, 50)));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{
                  "cannot set exposure of fake: this app may not change its controls"});
    EXPECT_TRUE(device.exposure().automatic);

    // A node without exposure controls, once known, turns a kept setting down with one line.
    FakeNode bare;
    // This node is also called "fake", and its line joins the first device's in the same log,
    // hence two lines in total.
    PipeWireCaptureDevice plain(bare, leds.path().toStdString());
    // Accepted while the controls are unknown, so the later failure can only show in the log and
    // in the exposure going back to automatic.
    EXPECT_TRUE(plain.setCustomExposure(400, RationalTime::make(1, 10)));
    bare.know({control(4, "Brightness", Type::Float, -1, 1)});
    EXPECT_EQ(log.lines().back(), "cannot set exposure of fake: it has no exposure controls");
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(plain.exposure().automatic);
    // The setting was turned down before the node was asked for anything.
    EXPECT_TRUE(bare.sets.empty());
}
