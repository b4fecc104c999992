/*
 * Tests how PipeWire cameras are listed, at three levels: the mapping from node and device
 * properties to a CameraInfo, the one-shot list, and the living list that reports changes. The
 * tests that need cameras run themselves again in a child inside a PipeWire session, where
 * VirtualCamera plays them; the other two need no session. Expected entries come from one helper
 * and are compared as whole CameraInfo values. Changes arrive through a handler that stores them
 * under a mutex, and a test waits for their count before it compares them.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "capture/pipewire_camera_list.h"
#include "support/log_capture.h"
#include "support/pipewire_session.h"
#include "support/rerun_in_child.h"

using namespace std::chrono_literals;

namespace {

using Position = CameraSource::Position;

// The expected entry of a PipeWire camera; without a V4L2 device the path stays empty.
CameraInfo camera(std::string id, std::string description, std::optional<Position> location,
                  std::string v4l2Path = {})
{
    // The braces fill CameraInfo by position, so the order here has to follow its members.
    return CameraInfo{CameraInfo::Kind::PipeWire, std::move(id), std::move(description), location,
                      std::move(v4l2Path)};
}

// The changes a list reports, as they come.
class Changes {
public:
    // The handler keeps a pointer to this object, so a Changes must outlive the list it is given
    // to.
    PipeWireCameraList::ChangeHandler handler()
    {
        return [this](PipeWireCameraList::Change change, const CameraInfo &info) {
            std::lock_guard lock(mutex_);
            seen_.emplace_back(change, info.id);
            arrived_.notify_all();
        };
    }
    // Counts from the object's making, not from the call: the test below waits for 1 and then for
    // 2. Changes that came before the call count too, as the predicate is checked before any
    // waiting. False after the timeout.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return seen_.size() >= count; });
    }
    // A copy made under the lock, so it can be compared while further changes arrive.
    std::vector<std::pair<PipeWireCameraList::Change, std::string>> seen() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_; // guards seen_
    std::condition_variable arrived_;
    std::vector<std::pair<PipeWireCameraList::Change, std::string>> seen_;
};

// The picture is small because these tests list cameras and read no frames.
VirtualCamera::Setup setup(std::string name, std::string description,
                         std::map<std::string, std::string> properties = {})
{
    VirtualCamera::Setup s;
    s.name = std::move(name);
    s.description = std::move(description);
    s.size = {160, 120};
    s.properties = std::move(properties);
    return s;
}

} // namespace

TEST(PipeWireCameraList, ACameraIsItsNodesNameDescriptionLocationAndV4l2Device)
{
    using P = PipeWireCameraList::Properties;
    // `device` stays empty where the node's own properties settle the answer.
    struct Case {
        const char *what;
        P node;
        P device;
        CameraInfo expected;
    };
    // The cases pin where each fact comes from. The description is preferred to the node's name;
    // the nick serves when there is no description, and the name when both are missing, so "ext"
    // becomes id and description at once. The V4L2 path comes from api.v4l2.path or from an
    // object.path beginning with "v4l2:", on the node or on its device; an object.path beginning
    // with "libcamera:" gives none.
    const Case cases[] = {
        {"a phone's back sensor (libcamera)",
         {{"node.name", "libcamera_input.back"},
          {"node.description", "imx258"},
          {"api.libcamera.location", "back"},
          {"object.path", "libcamera:/base/i2c@ff110000/camera@1a"}},
         {},
         camera("libcamera_input.back", "imx258", Position::Back)},
        {"a laptop's camera (libcamera), on the front",
         {{"node.name", "front"}, {"node.nick", "Integrated"}, {"api.libcamera.location", "front"}},
         {},
         camera("front", "Integrated", Position::Front)},
        {"an external camera, of no side",
         {{"node.name", "ext"}, {"api.libcamera.location", "external"}},
         {},
         camera("ext", "ext", std::nullopt)},
        {"a webcam through the V4L2 plugin: its path on the node",
         {{"node.name", "v4l2_input.usb-cam"},
          {"node.description", "USB Camera"},
          {"api.v4l2.path", "/dev/video2"},
          {"object.path", "v4l2:/dev/video2"}},
         {},
         camera("v4l2_input.usb-cam", "USB Camera", std::nullopt, "/dev/video2")},
        {"only the node's object path says it",
         {{"node.name", "cam"}, {"object.path", "v4l2:/dev/video4"}},
         {},
         camera("cam", "cam", std::nullopt, "/dev/video4")},
        {"only its device says it",
         {{"node.name", "cam"}, {"device.id", "40"}},
         {{"api.v4l2.path", "/dev/video6"}, {"object.path", "v4l2:/dev/video6"}},
         camera("cam", "cam", std::nullopt, "/dev/video6")},
        {"only its device's object path says it",
         {{"node.name", "cam"}},
         {{"object.path", "v4l2:/dev/video8"}},
         camera("cam", "cam", std::nullopt, "/dev/video8")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PipeWireCameraList::cameraOf(c.node, c.device), c.expected);
    }
}

TEST(PipeWireCameraList, ListsTheCamerasBackBeforeFrontWithTheirDescriptions)
{
    // The parent process leaves here; what follows runs only in the child, whose session holds
    // just the cameras started below.
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(40s);
    // Started front first: the list puts the back camera first anyway, the one of no side
    // between.
    VirtualCamera front(setup("FrontCam", "Selfie Camera", {{"api.libcamera.location", "front"}}));
    VirtualCamera plain(setup("PlainCam", ""));
    VirtualCamera back(setup("BackCam", "Main Camera", {{"api.libcamera.location", "back"}}));
    ASSERT_TRUE(front.isRunning() && plain.isRunning() && back.isRunning());
    LogCapture log;
    const std::vector<CameraInfo> cameras = PipeWireCameraList::list();
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0]; // the daemon answered in time
    // GStreamer's sink names its node after its client when no description is given.
    EXPECT_EQ(cameras,
              (std::vector<CameraInfo>{camera("BackCam", "Main Camera", Position::Back),
                                       camera("PlainCam", "PlainCam", std::nullopt),
                                       camera("FrontCam", "Selfie Camera", Position::Front)}));
}

TEST(PipeWireCameraList, ReportsCamerasAddedAndRemovedWhileItLives)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(40s);
    VirtualCamera first(setup("FirstCam", "First"));
    ASSERT_TRUE(first.isRunning()) << first.failure();
    Changes changes;
    PipeWireCameraList list({}, changes.handler());
    // Nothing is waited for: the constructor must have the present cameras ready when it returns.
    EXPECT_EQ(list.cameras(), std::vector<CameraInfo>{camera("FirstCam", "First", std::nullopt)});
    EXPECT_TRUE(changes.seen().empty()); // the cameras there were are no change

    {
        // Lives only to the end of the block; its destruction takes the node away and brings the
        // Removed change waited for below.
        VirtualCamera later(
            setup("LaterCam", "Plugged In Later", {{"api.libcamera.location", "back"}}));
        ASSERT_TRUE(later.isRunning()) << later.failure();
        ASSERT_TRUE(changes.waitFor(1));
        // The later camera stands first because it is a back camera: an addition is put in its
        // place, not appended.
        EXPECT_EQ(list.cameras(),
                  (std::vector<CameraInfo>{camera("LaterCam", "Plugged In Later", Position::Back),
                                           camera("FirstCam", "First", std::nullopt)}));
    }
    ASSERT_TRUE(changes.waitFor(2));
    using Change = PipeWireCameraList::Change;
    EXPECT_EQ(changes.seen(), (std::vector<std::pair<Change, std::string>>{
                                  {Change::Added, "LaterCam"}, {Change::Removed, "LaterCam"}}));
    EXPECT_EQ(list.cameras(), std::vector<CameraInfo>{camera("FirstCam", "First", std::nullopt)});
}

TEST(PipeWireCameraList, WithoutADaemonTheListIsEmptyAtOnce)
{
    // An existing but empty folder holds no daemon socket. Both variables have to point at it,
    // since PipeWire turns to XDG_RUNTIME_DIR when the first is not set.
    QTemporaryDir empty;
    const QByteArray runtime = qgetenv("PIPEWIRE_RUNTIME_DIR"), xdg = qgetenv("XDG_RUNTIME_DIR");
    qputenv("PIPEWIRE_RUNTIME_DIR", empty.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", empty.path().toUtf8());
    {
        LogCapture log;
        EXPECT_TRUE(PipeWireCameraList::list().empty());
        // Refused at once, not waited for.
        ASSERT_EQ(log.lines().size(), 1u);
        // rfind() from position 0 can match only at the start, so this checks a prefix and leaves
        // the reason after it open.
        EXPECT_EQ(
            log.lines()[0].rfind("cannot list PipeWire cameras: cannot connect to PipeWire", 0), 0u)
            << log.lines()[0];
    }
    for (const auto &[name, value] :
         {std::pair{"PIPEWIRE_RUNTIME_DIR", runtime}, std::pair{"XDG_RUNTIME_DIR", xdg}}) {
        // A null value means that the variable was not set, which is not the same as empty;
        // keeping the two apart leaves the environment as it was for later tests in this process.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}
