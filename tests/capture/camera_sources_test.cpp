#include <gtest/gtest.h>

#include "capture/camera_sources.h"
#include "capture/v4l2_camera_source.h"

TEST(CameraSources, TheDefaultIsTheFirstCameraOrElseTheSyntheticScene)
{
    // The expected name depends on the machine, so the test holds with or without a camera
    // attached.
    const std::vector<std::string> devices = V4l2CameraSource::availableDevices();
    const std::unique_ptr<CameraSource> source = makeDefaultCameraSource();
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->isLive());
    EXPECT_EQ(source->name(), devices.empty() ? "synthetic night scene" : devices.front());
}

TEST(CameraSources, MakesEachKindOfSource)
{
    EXPECT_EQ(makeV4l2CameraSource("/dev/video7")->name(), "/dev/video7");
    EXPECT_EQ(makeSyntheticCameraSource(3)->name(), "synthetic night scene");
    EXPECT_EQ(makeSyntheticCameraSource(3)->model(), "") << "the demo scene is no camera";
    // Batch input is not live; paced input is, looping or not.
    struct Case {
        bool paced, loop, live;
    };
    for (const Case &c :
         {Case{false, false, false}, Case{true, false, true}, Case{true, true, true}}) {
        const auto file = makeVideoFileSource("/nonexistent/clip.mp4", c.paced, c.loop);
        EXPECT_EQ(file->name(), "/nonexistent/clip.mp4");
        EXPECT_EQ(file->isLive(), c.live);
        // A file played like a camera names no camera in a photograph, nor its path.
        EXPECT_EQ(file->model(), "");
    }
}
