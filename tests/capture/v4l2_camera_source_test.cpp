/*
 * Checks that a V4l2CameraSource that cannot open its device fails cleanly: start() returns false,
 * no frame arrives, one log line gives the reason and no file descriptor stays open. Temporary
 * folders supply paths that are missing or are not cameras. The same failures show which device a
 * camera position selects, because name() reports the device that was tried.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/v4l2_camera_source.h"
#include "support/log_capture.h"

// No camera exists where the tests run: only the ways of failing can be checked here.

namespace {

// The file descriptors this process holds open.
std::size_t openDescriptors()
{
    std::error_code error;
    // The iterator's own descriptor on the folder is counted too. It is open in every count, so
    // comparing two counts still shows a leak. An error ends the loop instead of throwing.
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

} // namespace

TEST(V4l2CameraSource, FailsToStartWithoutAUsableDevice)
{
    QTemporaryDir dir;
    const std::string notADevice = dir.filePath("video0").toStdString();
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the descriptors are counted.
    std::ofstream(notADevice) << "not a device";
    const std::string missing = dir.filePath("video9").toStdString();
    const std::string folder = dir.path().toStdString();
    struct Case {
        const char *what;
        std::vector<std::string> devices;
        std::string logged; // the one line that says why
    };
    const Case cases[] = {
        {"no device at all", {}, "cannot open camera: no camera device given"},
        {"a device node that does not exist", {missing},
         "cannot open camera " + missing + ": no such device"},
        {"a plain file", {notADevice},
         "cannot open camera " + notADevice + ": not a video capture device"},
        {"a character device of another kind", {"/dev/null"},
         "cannot open camera /dev/null: not a video capture device"},
        {"a folder", {folder}, "cannot open camera " + folder + ": not a video capture device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        V4l2CameraSource source(c.devices);
        EXPECT_TRUE(source.isLive());
        const std::size_t descriptors = openDescriptors();
        // A new capture for each case, so that its lines can be compared with exactly one expected
        // message.
        LogCapture log;
        EXPECT_FALSE(source.start({}, [](cv::Mat &) { ADD_FAILURE() << "frame delivered"; }));
        EXPECT_FALSE(source.isRunning());
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.logged});
        EXPECT_EQ(openDescriptors(), descriptors); // what it opened to find out is closed
        source.stop();
    }
}

TEST(V4l2CameraSource, TheFrontCameraIsTheSecondDevice)
{
    QTemporaryDir dir;
    const std::string back = dir.filePath("video0").toStdString();
    const std::string front = dir.filePath("video1").toStdString();
    V4l2CameraSource source({back, front});
    // Before any start the name is that of the first device.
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
    // Two of these names fit a video node, but all four are plain files, so a fitting name alone
    // must not be enough.
    for (const char *name : {"video0", "video12", "videoX", "audio0"})
        std::ofstream(dir.filePath(name).toStdString()) << "x";
    EXPECT_TRUE(V4l2CameraSource::availableDevices(dir.path().toStdString()).empty());
    EXPECT_TRUE(V4l2CameraSource::availableDevices(dir.filePath("missing").toStdString()).empty());
}
