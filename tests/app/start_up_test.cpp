#include "app/start_up.h"

#include <QThreadPool>

#include <opencv2/core/mat.hpp>

#include <atomic>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "capture/camera_access.h"
#include "capture/camera_choice.h"
#include "capture/camera_source.h"
#include "platform/device.h"
#include "support/camera_portal_session.h"
#include "support/event_loop.h"
#include "support/pipewire_session.h"
#include "support/rerun_in_child.h"
#include "support/temp_home.h"
#include "ui/shared_values.h"

namespace {

using namespace std::chrono_literals;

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
    EXPECT_EQ(int(shared_values::lastDeviceOrientation()), 3);
    ASSERT_TRUE(collaborators.makeEngineCameraSource);
    EXPECT_EQ(collaborators.makeEngineCameraSource()->name(), "synthetic night scene");
    Device::current().setOrientationOverride(std::nullopt);
}

// The app on a desktop with a camera portal, as GNOME's and KDE's are and every sandbox has:
// nothing is listed before the portal answers; an allowed camera is filmed; a refusal leaves no
// camera and says so in the portal's sentence.
TEST(StartUpTest, TheCamerasAreThoseThePortalAllows)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(90s);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << missing;
    VirtualCamera::Setup setup;
    setup.name = "webcam";
    VirtualCamera webcam(setup);
    ASSERT_TRUE(webcam.isRunning()) << webcam.failure();

    struct Row {
        CameraPortalSession::Dialog::Answer answer;
        CameraChoice::Access access;
        std::size_t cameras;
    };
    using Answer = CameraPortalSession::Dialog::Answer;
    for (const Row &row : {Row{Answer::Deny, CameraChoice::Access::Refused, 0},
                           Row{Answer::Allow, CameraChoice::Access::Granted, 1}}) {
        SCOPED_TRACE(int(row.answer));
        CameraPortalSession portal({row.answer});
        ASSERT_TRUE(portal.isRunning()) << portal.failure();
        CameraAccess::shared().forget();
        if (row.answer == Answer::Allow) {
            // The refusal before is kept in the privacy settings, where the user allows it.
            ASSERT_TRUE(CameraPortalSession::setStoredPermission(true));
        }
        TempHome home;
        CommandLine options; // no camera named: the one the app finds
        const CameraViewController::Collaborators collaborators = startServices(options);
        CameraChoice *choice = collaborators.cameraChoice;
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->access(), CameraChoice::Access::Pending);
        EXPECT_TRUE(choice->cameras().empty());
        ASSERT_TRUE(waitUntil([&] { return choice->access() != CameraChoice::Access::Pending; },
                              20s));
        EXPECT_EQ(choice->access(), row.access);
        ASSERT_EQ(choice->cameras().size(), row.cameras);
        if (row.access == CameraChoice::Access::Refused) {
            EXPECT_EQ(choice->refusal().toStdString(),
                      "Nocterra may not use the camera. You can allow it in your system's "
                      "privacy settings.");
            EXPECT_FALSE(collaborators.makeEngineCameraSource());
            continue;
        }
        EXPECT_EQ(choice->cameras().front().id, "webcam");
        const std::unique_ptr<CameraSource> source = collaborators.makeEngineCameraSource();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->name(), "webcam");
        // Filmed, once the portal allowed it.
        std::atomic<int> frames{0};
        std::atomic<int> width{0};
        ASSERT_TRUE(source->start({}, [&](cv::Mat &frame) {
            width = frame.cols;
            ++frames;
        }));
        EXPECT_TRUE(waitUntil([&] { return frames > 2; }, 10s)) << source->failure();
        source->stop();
        EXPECT_EQ(width, 1280);
    }
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
