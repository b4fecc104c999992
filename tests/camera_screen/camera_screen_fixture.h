#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>
#include <opencv2/core/mat.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera_screen/camera_view_controller.h"
#include "capture/camera_choice.h"
#include "capture/camera_sources.h"
#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_adapter.h"
#include "filters/still_camera.h"
#include "media/file_controller.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "platform/user_defaults.h"
#include "settings/app_settings.h"
#include "support/event_loop.h"
#include "support/fake_camera_source.h"
#include "support/fake_capture_device.h"
#include "support/fake_shutter_sound.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"
#include "ui/navigation_controller.h"
#include "ui/shared_values.h"

using namespace std::chrono_literals;

// The camera screen as the root of a navigation stack without an interface (every transition
// ends at once), in a fresh home, on virtual time. Both engines film fake cameras whose frames
// the test pushes.
class CameraScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shared_values::setCameraAppearing(false);
        shared_values::noteDeviceOrientation(DeviceOrientation(1));
    }

    // Work the screen left on the global queue (the gallery button's picture, a movie being
    // finished) ends here and hands its result over, not in the next test.
    void TearDown() override
    {
        openKeeps();
        QThreadPool::globalInstance()->waitForDone();
        drainMainQueue();
        EXPECT_EQ(keepsOnMainThread, 0) << "a capture was kept on the main thread";
    }

    // Makes the screen and shows it: it opens in longExp; the engine starts 0.3 s later.
    CameraViewController &show()
    {
        CameraController::Platform platform;
        platform.makeCameraSource = [this]() -> std::unique_ptr<CameraSource> {
            if (makeNightCamera)
                return makeNightCamera();
            if (!cameraFile.empty())
                return makeVideoFileSource(cameraFile, /*paced=*/true, /*loop=*/true);
            auto fake = std::make_unique<FakeCameraSource>(/*live=*/true, nightCameraOpens);
            nightSource = fake.get();
            return fake;
        };
        platform.makeCaptureDevice = [](CameraSource &) {
            return std::make_unique<FakeCaptureDevice>(FakeCaptureDevice::Settings{});
        };
        platform.ledClassRoot = "/nonexistent";
        platform.device = &device;
        pipeline = std::make_unique<CameraController>(std::move(platform));

        CameraViewController::Collaborators collaborators;
        collaborators.scheduler = &scheduler;
        collaborators.device = &device;
        collaborators.cameraController = pipeline.get();
        collaborators.fileController = &files;
        collaborators.makeEngineCameraSource = [this]() -> std::unique_ptr<CameraSource> {
            if (!cameraFile.empty()) {
                ++enginesMade;
                return makeVideoFileSource(cameraFile, /*paced=*/true, /*loop=*/true);
            }
            auto fake = std::make_unique<FakeCameraSource>(/*live=*/true, engineCameraOpens);
            engineSource = fake.get();
            ++enginesMade;
            return fake;
        };
        collaborators.cameraChoice = cameraChoice.get();
        collaborators.hasTorch = [this] { return machineHasTorch; };
        collaborators.settings = &settings;
        collaborators.shutterSound = &sound;
        screen = new CameraViewController(std::move(collaborators));
        QObject::connect(screen, &CameraViewController::mediaKept,
                         [this](const QString &path) { kept.push_back(path.toStdString()); });
        screen->setViewSize(QSizeF(400, 800));
        navigation->setRoot(screen, QUrl());
        return *screen;
    }

    // Gives the screen a camera choice over `cameras` (before show()); its sources are the
    // fixture's fakes all the same.
    void chooseAmong(std::vector<CameraInfo> cameras)
    {
        machineCameras = std::move(cameras);
        CameraChoice::Platform platform;
        platform.listCameras = [this] { return machineCameras; };
        platform.makeCameraSource = [](const CameraInfo &, const CameraInfo &) {
            return std::make_unique<FakeCameraSource>();
        };
        platform.makeDemoSource = [] { return std::make_unique<FakeCameraSource>(); };
        cameraChoice = std::make_unique<CameraChoice>(std::move(platform));
    }

    // Moves virtual time on.
    void advance(Scheduler::Clock by) { scheduler.advance(by); }

    // Swipes and lets the mode change complete.
    void swipe(int direction)
    {
        screen->didSwipeWithGesture(direction);
        advance(CameraViewController::kModeChangeDelay);
    }
    void swipeTo(CameraMode mode)
    {
        screen->selectMode(int(mode));
        advance(CameraViewController::kModeChangeDelay);
    }

    // Shows the screen, lets the engine start and swipes from longExp to expVideo.
    CameraViewController &showInExposureVideo()
    {
        show();
        advance(300ms);
        swipe(CameraViewController::kSwipeLeft);
        return *screen;
    }
    // As showInExposureVideo(), then starts an exposure video and films one frame of it.
    CameraViewController &startExposureVideo()
    {
        showInExposureVideo();
        screen->captureExpVideoAction(screen->captureExpVideoButton());
        pushToEngine();
        return *screen;
    }

    // A B, G, R, A frame with some light in it.
    static cv::Mat frame() { return cv::Mat(240, 320, CV_8UC4, cv::Scalar(40, 80, 120, 255)); }

    // Hands a frame to the engine's camera and waits until the screen shows it.
    void pushToEngine()
    {
        ASSERT_TRUE(engineSource);
        const quint64 before = screen->captureImageView()->imageSerial();
        engineSource->push(frame());
        ASSERT_TRUE(waitUntil([&] { return screen->captureImageView()->imageSerial() > before; }));
        ASSERT_TRUE(engineSource->waitIdle());
    }

    // Hands a frame to the night-vision camera and waits until it has been handled.
    void pushToNightCamera()
    {
        ASSERT_TRUE(nightSource);
        nightSource->push(frame());
        ASSERT_TRUE(nightSource->waitIdle());
    }

    // Waits until `count` captures have been kept.
    bool waitForKept(std::size_t count)
    {
        return waitUntil([&] { return kept.size() >= count; });
    }

    // Holds every keep of the store where it reads the time, until openKeeps().
    void holdKeeps()
    {
        std::lock_guard lock(keepGateMutex);
        keepsHeld = true;
    }
    void openKeeps()
    {
        {
            std::lock_guard lock(keepGateMutex);
            keepsHeld = false;
        }
        keepGateChanged.notify_all();
    }
    // Runs the main thread's events until `count` keeps are held.
    bool waitForHeldKeeps(int count)
    {
        return waitUntil([&] {
            std::lock_guard lock(keepGateMutex);
            return keepsWaiting >= count;
        });
    }

    // The store's clock: the store reads it as it keeps an item. A keep on the main thread is
    // counted, and never held (nothing could open it).
    double storeTime()
    {
        const auto now = [] {
            return std::chrono::duration<double>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            ++keepsOnMainThread;
            return now();
        }
        std::unique_lock lock(keepGateMutex);
        ++keepsWaiting;
        keepGateChanged.notify_all();
        keepGateChanged.wait_for(lock, std::chrono::seconds(10), [&] { return !keepsHeld; });
        --keepsWaiting;
        return now();
    }

    NocterraController *engine() const
    {
        return screen->nocterraController() ? &screen->nocterraController()->engine() : nullptr;
    }

    TempHome home;
    // The user's choices, in this home's user defaults; the shutter's sound follows them.
    UserDefaults defaults;
    AppSettings settings{defaults};
    FakeShutterSound sound{settings};
    ManualScheduler scheduler;
    Device device{/*readSensor=*/false};
    std::mutex keepGateMutex; // guards keepsHeld and keepsWaiting
    std::condition_variable keepGateChanged;
    bool keepsHeld = false;
    int keepsWaiting = 0;
    std::atomic<int> keepsOnMainThread{0};
    FileController files{[this] { return storeTime(); }};
    bool nightCameraOpens = true;
    // Makes the night-vision camera instead of a fake (before show()); nightSource stays null.
    std::function<std::unique_ptr<CameraSource>()> makeNightCamera;
    bool engineCameraOpens = true;
    // When set, both engines film this file as a camera (looping), as `--input` makes the app.
    std::string cameraFile;
    FakeCameraSource *nightSource = nullptr;  // owned by the pipeline's still camera
    FakeCameraSource *engineSource = nullptr; // owned by the engine's camera
    int enginesMade = 0;
    bool machineHasTorch = true;
    std::vector<CameraInfo> machineCameras;
    std::unique_ptr<CameraChoice> cameraChoice; // none: the screen always has a camera
    std::vector<std::string> kept;
    std::unique_ptr<CameraController> pipeline;
    CameraViewController *screen = nullptr; // owned by the navigation stack
    // Last: the screen goes before the pipeline, the store and the scheduler it borrows.
    std::unique_ptr<NavigationController> navigation = std::make_unique<NavigationController>();
};
