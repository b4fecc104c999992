#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "capture/v4l2_camera_source.h"

// No camera exists where the tests run: only the ways of failing can be checked here.

TEST(V4l2CameraSource, FailsToStartWithoutAUsableDevice)
{
    QTemporaryDir dir;
    const std::string notADevice = dir.filePath("video0").toStdString();
    std::ofstream(notADevice) << "not a device";
    struct Case {
        const char *what;
        std::vector<std::string> devices;
    };
    const Case cases[] = {
        {"no device at all", {}},
        {"a device node that does not exist", {dir.filePath("video9").toStdString()}},
        {"a plain file", {notADevice}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        V4l2CameraSource source(c.devices);
        EXPECT_TRUE(source.isLive());
        EXPECT_FALSE(source.start({}, [](cv::Mat &) { ADD_FAILURE() << "frame delivered"; }));
        EXPECT_FALSE(source.isRunning());
        source.stop();
    }
}

TEST(V4l2CameraSource, TheFrontCameraIsTheSecondDevice)
{
    QTemporaryDir dir;
    const std::string back = dir.filePath("video0").toStdString();
    const std::string front = dir.filePath("video1").toStdString();
    V4l2CameraSource source({back, front});
    EXPECT_EQ(source.name(), back);
    CameraSource::Settings settings;
    settings.position = CameraSource::Position::Front;
    EXPECT_FALSE(source.start(settings, [](cv::Mat &) {}));
    EXPECT_EQ(source.name(), front); // the device it tried

    V4l2CameraSource single({back});
    EXPECT_FALSE(single.start(settings, [](cv::Mat &) {}));
    EXPECT_EQ(single.name(), back); // one device serves both positions
}

TEST(V4l2CameraSource, ListsOnlyVideoCaptureNodes)
{
    QTemporaryDir dir;
    for (const char *name : {"video0", "video12", "videoX", "audio0"})
        std::ofstream(dir.filePath(name).toStdString()) << "x";
    EXPECT_TRUE(V4l2CameraSource::availableDevices(dir.path().toStdString()).empty());
    EXPECT_TRUE(V4l2CameraSource::availableDevices(dir.filePath("missing").toStdString()).empty());
}
