#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

#include "engine/nocterra_controller.h"
#include "nightcam_fixture.h"

namespace {

class EnginesFrameShapeTest : public NightcamFixture {
protected:
    // The frame the camera gives: the size asked of a rendered scene, a sensor's own otherwise.
    static cv::Mat cameraFrame(const FakeCameraSource &camera, bool rendered, cv::Size sensor)
    {
        return cv::Mat(rendered ? camera.starts().back().frameSize : sensor, CV_8UC4,
                       cv::Scalar(40, 80, 120, 255));
    }

    // The size of the frames the long-exposure engine works on, for one frame of its camera.
    cv::Size longExposureFrame(bool rendered, InterfaceOrientation orientation, cv::Size sensor)
    {
        auto fake = std::make_unique<FakeCameraSource>(/*live=*/true, /*opens=*/true, rendered);
        FakeCameraSource &camera = *fake;
        std::shared_ptr<NocterraController> engine =
            NocterraController::create(nullptr, std::move(fake));
        engine->videoCamera().setVideoOrientation(orientation);
        engine->start();
        EXPECT_EQ(camera.starts().size(), 1u);
        camera.push(cameraFrame(camera, rendered, sensor));
        EXPECT_TRUE(camera.waitIdle());
        engine->stop();
        return {engine->width(), engine->heigth()};
    }

    // The size of the pictures the night-vision chain shows, for one frame of its camera.
    cv::Size nightVisionFrame(bool rendered, InterfaceOrientation orientation, cv::Size sensor,
                              bool square = false)
    {
        FakeCaptureDevice::Settings settings;
        settings.largestFrame = rendered ? cv::Size(3840, 2160) : sensor;
        sourceFilmsAnyShape = rendered;
        CameraController &c = makeController(settings);
        c.setCameraOrientation(orientation);
        c.setupCamera(&view);
        if (square)
            c.applyColorFilters(true);
        show(cameraFrame(*source, rendered, sensor));
        return view.lastFrame().size();
    }
};

} // namespace

TEST_F(EnginesFrameShapeTest, BothEnginesShapeOneCameraAlike)
{
    using O = InterfaceOrientation;
    struct Row {
        const char *what;
        bool rendered; // the synthetic scene; else a sensor giving `sensor` frames
        InterfaceOrientation orientation;
        cv::Size sensor;
        cv::Size longExposure; // at the engine's high preset
        cv::Size nightVision;  // at the chain's 3840 x 2160 or 1920 x 1080 preset
    };
    const std::vector<Row> rows = {
        {"synthetic scene on the portrait camera screen",
         true,
         O::portrait,
         {},
         {1080, 1920},
         {2160, 3840}},
        {"synthetic scene in a landscape interface",
         true,
         O::landscapeRight,
         {},
         {1920, 1080},
         {3840, 2160}},
        {"webcam on the portrait camera screen: its middle",
         false,
         O::portrait,
         {1920, 1080},
         {608, 1080},
         {608, 1080}},
        {"webcam in a landscape interface: whole",
         false,
         O::landscapeLeft,
         {1920, 1080},
         {1920, 1080},
         {1920, 1080}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(longExposureFrame(row.rendered, row.orientation, row.sensor), row.longExposure);
        EXPECT_EQ(nightVisionFrame(row.rendered, row.orientation, row.sensor), row.nightVision);
        EXPECT_EQ(double(row.longExposure.width) / row.longExposure.height,
                  double(row.nightVision.width) / row.nightVision.height)
            << "one shape";
    }
}

TEST_F(EnginesFrameShapeTest, TheSquareCropOfThePortraitSceneIsSquare)
{
    EXPECT_EQ(nightVisionFrame(true, InterfaceOrientation::portrait, {}, /*square=*/true),
              cv::Size(2160, 2160));
}
