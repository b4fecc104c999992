#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/core/mat.hpp>
#include <opencv2/imgproc.hpp>

#include "filters/render_view.h"
#include "nightcam/camera_controller.h"
#include "platform/device.h"
#include "support/event_loop.h"
#include "support/fake_camera_source.h"
#include "support/fake_capture_device.h"
#include "support/temp_home.h"

// A CameraController on a fake camera whose frames the test pushes and whose device controls it
// reads back, in a fresh home, with its own render view.
class NightcamFixture : public ::testing::Test {
protected:
    // Makes the controller (not yet set up). `ledRoot` is where the torch is looked for.
    CameraController &makeController(FakeCaptureDevice::Settings settings = {},
                                     int interfaceIdiom = 0, std::string ledRoot = "/nonexistent")
    {
        CameraController::Platform platform;
        platform.makeCameraSource = [this] {
            auto fake = std::make_unique<FakeCameraSource>(liveCamera, /*opens=*/true,
                                                           sourceFilmsAnyShape);
            source = fake.get();
            return fake;
        };
        platform.makeCaptureDevice = [this, settings, ledRoot](CameraSource &) {
            auto fake = std::make_unique<FakeCaptureDevice>(settings, ledRoot);
            device = fake.get();
            return fake;
        };
        platform.ledClassRoot = ledRoot;
        platform.interfaceIdiom = interfaceIdiom;
        platform.device = &held;
        platform.clock = clock;
        controller = std::make_unique<CameraController>(std::move(platform));
        return *controller;
    }

    // Hands `bgra` to the camera and waits until the chain has taken it.
    void show(const cv::Mat &bgra)
    {
        source->push(bgra);
        ASSERT_TRUE(source->waitIdle());
    }

    // Stops the running movie and waits until its file is finished and handed over; returns
    // what the completion received (its first frame is then in `views`).
    static std::optional<std::string> stopMovie(CameraController &c,
                                                const std::vector<ImageView *> &views = {})
    {
        bool called = false;
        std::optional<std::string> path;
        c.toggleMovieRecording(views, [&](const std::optional<std::string> &moviePath) {
            called = true;
            path = moviePath;
        });
        EXPECT_FALSE(c.isRecording());
        EXPECT_TRUE(waitUntil([&] { return called; })) << "the movie is finished and handed over";
        EXPECT_FALSE(c.isFinishingMovie());
        return path;
    }

    // A B, G, R, A picture of `size`: dark blue with a red block over the top-left quarter.
    static cv::Mat marked(cv::Size size)
    {
        cv::Mat picture(size, CV_8UC4, cv::Scalar(90, 30, 20, 255));
        picture(cv::Rect(0, 0, size.width / 2, size.height / 2))
            .setTo(cv::Scalar(30, 40, 200, 255));
        return picture;
    }

    bool liveCamera = true; // false: a batch camera, whose pictures are timed by their count
    TempHome home;
    const Scheduler *clock = nullptr; // the camera's, set before makeController(); none: real time
    RenderView view;
    Device held{/*readSensor=*/false};   // how the device is held: set by the test, else unknown
    bool sourceFilmsAnyShape = false;    // the next camera films any shape asked (rendered)
    FakeCameraSource *source = nullptr;  // owned by the controller's still camera
    FakeCaptureDevice *device = nullptr; // likewise
    std::unique_ptr<CameraController> controller;
};
