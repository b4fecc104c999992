// Both engines keep the camera's whole picture: a frame is never cut or scaled to the shape of
// the interface it is shown in, and photographs and movies keep it at the camera's resolution,
// turned only where the way the device is held turns them.
#include <gtest/gtest.h>

#include <QObject>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_delegate.h"
#include "nightcam_fixture.h"
#include "support/video_probe.h"

namespace {

// The long-exposure engine's results.
class ExposureResults final : public QObject, public NocterraControllerDelegate {
public:
    void exposurePhotoResult(const std::vector<std::uint8_t> &jpeg, std::uint64_t) override
    {
        photos.push_back(jpeg);
    }
    void exposureVideoResult(const std::string &path) override { videos.push_back(path); }

    std::vector<std::vector<std::uint8_t>> photos;
    std::vector<std::string> videos;
};

// A night-vision photograph's completion, from a worker thread.
struct NightPhoto {
    std::mutex mutex; // guards everything below
    bool arrived = false;
    std::optional<std::vector<std::uint8_t>> jpeg;

    CameraController::PhotoCompletion completion()
    {
        return [this](std::optional<std::vector<std::uint8_t>> data, std::optional<std::string>) {
            std::lock_guard lock(mutex);
            jpeg = std::move(data);
            arrived = true;
        };
    }
    bool hasArrived()
    {
        std::lock_guard lock(mutex);
        return arrived;
    }
};

// A JPEG's size as stored, and as a viewer shows it (its EXIF orientation applied).
cv::Size storedSize(const std::vector<std::uint8_t> &jpeg)
{
    return cv::imdecode(jpeg, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION).size();
}
cv::Size shownSize(const std::vector<std::uint8_t> &jpeg)
{
    return cv::imdecode(jpeg, cv::IMREAD_COLOR).size();
}

// A probed movie's stored picture size.
cv::Size movieSize(const VideoProbe &movie)
{
    return {movie.video["width"].toInt(), movie.video["height"].toInt()};
}

cv::Size turned(cv::Size size)
{
    return {size.height, size.width};
}

class EnginesFrameShapeTest : public NightcamFixture {
protected:
    // The frame the camera gives: the size asked of a rendered scene, a sensor's own otherwise.
    static cv::Mat cameraFrame(const FakeCameraSource &camera, bool rendered, cv::Size sensor)
    {
        return marked(rendered ? camera.starts().back().frameSize : sensor);
    }

    // A long-exposure engine on a fake camera, the camera screen's portrait interface.
    std::shared_ptr<NocterraController> longExposure(bool rendered, FakeCameraSource *&camera)
    {
        auto fake = std::make_unique<FakeCameraSource>(/*live=*/true, /*opens=*/true, rendered);
        camera = fake.get();
        std::shared_ptr<NocterraController> engine =
            NocterraController::create(nullptr, std::move(fake));
        engine->setDelegate(&exposureResults);
        return engine;
    }

    // The size of the frames the long-exposure engine works on, for one frame of its camera.
    cv::Size longExposureFrame(bool rendered, InterfaceOrientation orientation, cv::Size sensor)
    {
        FakeCameraSource *camera = nullptr;
        std::shared_ptr<NocterraController> engine = longExposure(rendered, camera);
        engine->videoCamera().setVideoOrientation(orientation);
        engine->start();
        EXPECT_EQ(camera->starts().size(), 1u);
        camera->push(cameraFrame(*camera, rendered, sensor));
        EXPECT_TRUE(camera->waitIdle());
        engine->stop();
        return {engine->width(), engine->heigth()};
    }

    // The size of the pictures the night-vision chain shows, for one frame of its camera.
    cv::Size nightVisionFrame(bool rendered, InterfaceOrientation orientation, cv::Size sensor)
    {
        FakeCaptureDevice::Settings settings;
        settings.largestFrame = rendered ? cv::Size(3840, 2160) : sensor;
        sourceFilmsAnyShape = rendered;
        CameraController &c = makeController(settings);
        c.setCameraOrientation(orientation);
        c.setupCamera(&view);
        show(cameraFrame(*source, rendered, sensor));
        return view.lastFrame().size();
    }

    ExposureResults exposureResults;
};

} // namespace

TEST_F(EnginesFrameShapeTest, BothEnginesKeepTheCamerasWholeFrame)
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
        {"synthetic scene on the portrait camera screen: filmed portrait",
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
        {"1080p webcam on the portrait camera screen: whole",
         false,
         O::portrait,
         {1920, 1080},
         {1920, 1080},
         {1920, 1080}},
        {"720p webcam on the portrait camera screen: whole",
         false,
         O::portrait,
         {1280, 720},
         {1280, 720},
         {1280, 720}},
        {"4:3 webcam, upside down: whole",
         false,
         O::portraitUpsideDown,
         {640, 480},
         {640, 480},
         {640, 480}},
        {"webcam in a landscape interface",
         false,
         O::landscapeLeft,
         {1920, 1080},
         {1920, 1080},
         {1920, 1080}},
        {"portrait clip in a landscape interface: whole",
         false,
         O::landscapeLeft,
         {1080, 1920},
         {1080, 1920},
         {1080, 1920}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(longExposureFrame(row.rendered, row.orientation, row.sensor), row.longExposure);
        EXPECT_EQ(nightVisionFrame(row.rendered, row.orientation, row.sensor), row.nightVision);
    }
}

// Regression: a 1280 x 720 webcam on the portrait camera screen was cut to its middle
// 405 x 720 before either engine saw it. Its photographs and videos keep all 1280 x 720 now,
// turned a quarter only where the device is held sideways.
TEST_F(EnginesFrameShapeTest, ALandscapeWebcamOnThePortraitScreenIsKeptWholeByBothEngines)
{
    const cv::Size webcam(1280, 720);
    struct Row {
        DeviceOrientation held;
        const char *what;
        bool turns; // a viewer shows the kept picture a quarter turned
    };
    const std::vector<Row> rows = {
        {DeviceOrientation::portrait, "held upright", false},
        {DeviceOrientation::landscapeLeft, "held landscape left", true},
        {DeviceOrientation::landscapeRight, "held landscape right", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const cv::Size shown = row.turns ? turned(webcam) : webcam;

        // Long exposure: the photograph and the exposure video are turned upright in their
        // pixels.
        exposureResults.photos.clear();
        exposureResults.videos.clear();
        FakeCameraSource *camera = nullptr;
        std::shared_ptr<NocterraController> engine = longExposure(false, camera);
        ASSERT_TRUE(engine->start(NocterraController::Configuration{
            .deviceOrientation = row.held, .capturing = true, .recordingVideo = true}));
        for (int i = 0; i < 3; ++i)
            camera->push(marked(webcam));
        ASSERT_TRUE(camera->waitIdle());
        engine->stop();
        engine->finishInput();
        ASSERT_TRUE(waitUntil(
            [&] { return !exposureResults.photos.empty() && !exposureResults.videos.empty(); }));
        EXPECT_EQ(storedSize(exposureResults.photos[0]), shown) << "long-exposure photograph";
        EXPECT_EQ(movieSize(probeVideo(exposureResults.videos[0])), shown) << "exposure video";
        engine.reset();

        // Night vision: the photograph keeps the camera's pixels turned upright; the movie keeps
        // them as filmed and says how to turn them (its display rotation).
        held.setOrientationOverride(row.held);
        FakeCaptureDevice::Settings settings;
        settings.largestFrame = {1920, 1080};
        CameraController &c = makeController(settings);
        c.setCameraOrientation(InterfaceOrientation::portrait);
        ASSERT_TRUE(c.setupCamera(&view));
        NightPhoto photo;
        c.capturePhoto(photo.completion());
        show(marked(webcam));
        ASSERT_TRUE(waitUntil([&] { return photo.hasArrived(); }));
        ASSERT_TRUE(photo.jpeg.has_value());
        EXPECT_EQ(storedSize(*photo.jpeg), shown) << "night-vision photograph, stored upright";
        EXPECT_EQ(shownSize(*photo.jpeg), shown) << "night-vision photograph, as shown";

        c.toggleMovieRecording({}, {});
        ASSERT_TRUE(c.isRecording());
        for (int i = 0; i < 3; ++i)
            show(marked(webcam));
        const std::optional<std::string> movie = stopMovie(c);
        ASSERT_TRUE(movie.has_value());
        const VideoProbe probe = probeVideo(*movie);
        EXPECT_EQ(movieSize(probe), webcam) << "night-vision movie";
        EXPECT_EQ(probe.videoRotation() % 180 != 0, row.turns) << probe.videoRotation();
        controller.reset();
    }
}

// The square photograph of a landscape webcam is its left min(w, h) square, exactly.
TEST_F(EnginesFrameShapeTest, TheSquarePhotographOfALandscapeWebcamIsItsLeftSquare)
{
    FakeCaptureDevice::Settings settings;
    settings.largestFrame = {1920, 1080};
    CameraController &c = makeController(settings);
    ASSERT_TRUE(c.setupCamera(&view));
    c.applyGreenFilters(true);
    NightPhoto photo;
    c.capturePhoto(photo.completion());
    show(marked({1280, 720}));
    ASSERT_TRUE(waitUntil([&] { return photo.hasArrived(); }));
    ASSERT_TRUE(photo.jpeg.has_value());
    EXPECT_EQ(storedSize(*photo.jpeg), cv::Size(720, 720));
}
