#include "filters/still_camera.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "filter_test_support.h"
#include "filters/still_camera_delegate.h"
#include "mediaio/image_codec.h"
#include "support/event_loop.h"
#include "support/fake_camera_source.h"
#include "support/fake_capture_device.h"
#include "support/manual_scheduler.h"

namespace {

// Counts the exposure updates it hears of.
class CountingDelegate : public StillCameraDelegate {
public:
    // Runs on the camera's delivery thread.
    void cameraUpdatedExposure(const CaptureDevice::Exposure &) override { ++updates; }
    // Atomic because the delivery thread counts while the test's thread reads.
    std::atomic<int> updates{0};
};

// A picture whose left half is red and right half blue, so that a mirrored copy shows.
cv::Mat halves(cv::Size size)
{
    // The whole picture starts blue, in B, G, R, A order, and the left half is then painted red.
    cv::Mat picture(size, CV_8UC4, cv::Scalar(255, 0, 0, 255));
    picture(cv::Rect(0, 0, size.width / 2, size.height)).setTo(cv::Scalar(0, 0, 255, 255));
    return picture;
}

class StillCameraTest : public ::testing::Test {
protected:
    // A camera on a fake source and fake device, with a recording consumer as target.
    StillCamera &make(FakeCaptureDevice::Settings settings = {}, bool live = true,
                      bool filmsAnyShape = false)
    {
        // The camera takes ownership of both fakes, so their plain pointers are kept before the
        // move. They are valid as long as this camera lives; another make() replaces the camera
        // and points them at the new fakes.
        auto fake = std::make_unique<FakeCameraSource>(live, /*opens=*/true, filmsAnyShape);
        source = fake.get();
        auto controls = std::make_unique<FakeCaptureDevice>(settings);
        device = controls.get();
        camera =
            std::make_unique<StillCamera>(SessionPreset::Hd1920x1080, CameraSource::Position::Back,
                                          std::move(fake), std::move(controls), &clock);
        camera->addTarget(&out);
        return *camera;
    }

    void show(const cv::Mat &picture)
    {
        // Waits until the source has nothing left to deliver, so that a test can look at the
        // results straight after show().
        source->push(picture);
        ASSERT_TRUE(source->waitIdle());
    }

    // Declared before the camera, the clock and the consumer are destroyed after it, so the camera
    // never outlives what it points to.
    ManualScheduler clock;
    RecordingConsumer out;
    FakeCameraSource *source = nullptr;
    FakeCaptureDevice *device = nullptr;
    std::unique_ptr<StillCamera> camera;
};

} // namespace

// Whatever the interface, a picture reaches the targets whole, as the camera filmed it: a
// webcam's landscape frame in the portrait interface too. Only a camera that films any shape is
// asked for the interface's shape.
TEST_F(StillCameraTest, PicturesPassWholeWhateverTheOutputOrientation)
{
    struct Row {
        const char *what;
        bool filmsAnyShape;
        InterfaceOrientation orientation;
        cv::Size asked;     // of the source
        cv::Size delivered; // by the source, handed on as it is
    };
    const std::vector<Row> rows = {
        {"webcam, portrait: its landscape frame whole",
         false,
         InterfaceOrientation::portrait,
         {1920, 1080},
         {1280, 720}},
        {"webcam, landscape", false, InterfaceOrientation::landscapeRight, {1920, 1080}, {160, 90}},
        {"4:3 webcam, portrait", false, InterfaceOrientation::portrait, {1920, 1080}, {64, 48}},
        {"portrait clip in a landscape interface",
         false,
         InterfaceOrientation::landscapeLeft,
         {1920, 1080},
         {90, 160}},
        {"rendered scene, portrait: asked turned",
         true,
         InterfaceOrientation::portraitUpsideDown,
         {1080, 1920},
         {90, 160}},
        {"rendered scene, landscape",
         true,
         InterfaceOrientation::landscapeLeft,
         {1920, 1080},
         {160, 90}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        StillCamera &c = make({}, true, row.filmsAnyShape);
        c.setOutputImageOrientation(row.orientation);
        ASSERT_TRUE(c.startCameraCapture());
        EXPECT_EQ(source->starts().back().frameSize, row.asked);
        const cv::Mat picture = noisePicture(row.delivered);
        show(picture);
        ASSERT_EQ(out.count(), 1u);
        std::lock_guard lock(out.mutex);
        ASSERT_EQ(out.frames[0].size(), row.delivered);
        EXPECT_EQ(largestDifference(out.frames[0], picture), 0);
        out.frames.clear();
        camera.reset();
    }
}

// Turning the interface changes only what a camera that films any shape is asked for: a sensor
// camera runs on untouched.
TEST_F(StillCameraTest, TurningTheInterfaceRestartsOnlyWhenTheSizeAskedChanges)
{
    StillCamera &c = make({}, true, /*filmsAnyShape=*/true);
    c.startCameraCapture();
    c.setOutputImageOrientation(InterfaceOrientation::portraitUpsideDown); // still portrait
    c.setCaptureSessionPreset(SessionPreset::High); // still 1920 x 1080
    EXPECT_EQ(source->starts().size(), 1u);
    c.setOutputImageOrientation(InterfaceOrientation::landscapeRight);
    ASSERT_EQ(source->starts().size(), 2u);
    EXPECT_EQ(source->starts().back().frameSize, cv::Size(1920, 1080));

    camera.reset();
    StillCamera &sensor = make();
    sensor.startCameraCapture();
    sensor.setOutputImageOrientation(InterfaceOrientation::landscapeLeft);
    sensor.setOutputImageOrientation(InterfaceOrientation::portrait);
    EXPECT_EQ(source->starts().size(), 1u) << "a sensor is asked for the same size either way";
}

TEST_F(StillCameraTest, MirroringFollowsTheCameraInUse)
{
    struct Row {
        const char *what;
        bool front, mirrorFront, mirrorRear, mirrored;
    };
    // The switch of the camera not in use is set to the opposite value in each row, so reading the
    // wrong switch fails every row.
    const std::vector<Row> rows = {
        {"back, rear switch off", false, true, false, false},
        {"back, rear switch on", false, false, true, true},
        {"front, front switch on", true, true, false, true},
        {"front, front switch off", true, false, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        StillCamera &c = make();
        // Landscape hands the 64 x 36 picture on uncut, so its left edge is really the edge that
        // is checked.
        c.setOutputImageOrientation(InterfaceOrientation::landscapeRight);
        c.setHorizontallyMirrorFrontFacingCamera(row.mirrorFront);
        c.setHorizontallyMirrorRearFacingCamera(row.mirrorRear);
        if (row.front)
            c.rotateCamera();
        c.startCameraCapture();
        EXPECT_EQ(source->starts().back().position,
                  row.front ? CameraSource::Position::Front : CameraSource::Position::Back);
        show(halves({64, 36}));
        std::lock_guard lock(out.mutex);
        ASSERT_EQ(out.frames.size(), 1u);
        // Index 2 is red: 255 where the red half is on the left, 0 where mirroring has put the
        // blue half there.
        EXPECT_EQ(pixelAt(out.frames[0], 0, 0)[2], row.mirrored ? 0 : 255) << "red on the left";
        out.frames.clear();
    }
}

TEST_F(StillCameraTest, PauseDropsPicturesAndBatchTimesFollowTheFrameRate)
{
    // Without live timing a picture's time comes from its number and the frame rate, not from the
    // clock.
    StillCamera &c = make({}, /*live=*/false);
    c.setOutputImageOrientation(InterfaceOrientation::landscapeRight);
    c.setFrameRate(25.0);
    c.startCameraCapture();
    show(noisePicture({32, 18}));
    c.pauseCameraCapture();
    show(noisePicture({32, 18}));
    c.resumeCameraCapture();
    show(noisePicture({32, 18}));
    std::lock_guard lock(out.mutex);
    // The third picture has number 2 and so the time 0.08 s, although only two were handed on. The
    // pause leaves a gap and does not shift later pictures.
    EXPECT_EQ(out.times, (std::vector<double>{0.0, 2.0 / 25.0})) << "the paused picture counts";
}

// Regression: the frame rate, which times every picture on the delivery thread, was a plain field
// the main thread wrote without a rule. Settings the main thread may change while pictures flow
// apply from the next picture.
TEST_F(StillCameraTest, FrameRateAndMirroringChangedWhileRunningApplyFromTheNextPicture)
{
    StillCamera &c = make({}, /*live=*/false);
    c.setOutputImageOrientation(InterfaceOrientation::landscapeRight);
    c.startCameraCapture();
    show(halves({64, 36}));
    // The source is idle here, since show() has waited, so the first picture is certain to have
    // used the old settings and the second the new ones.
    c.setFrameRate(10.0);
    c.setHorizontallyMirrorRearFacingCamera(true);
    show(halves({64, 36}));
    std::lock_guard lock(out.mutex);
    // The second picture comes one step after the first, and that step is already 1/10 s by the
    // new rate.
    EXPECT_EQ(out.times, (std::vector<double>{0.0, 1.0 / 10.0}));
    ASSERT_EQ(out.frames.size(), 2u);
    EXPECT_EQ(pixelAt(out.frames[0], 0, 0)[2], 255) << "red on the left";
    EXPECT_EQ(pixelAt(out.frames[1], 0, 0)[2], 0) << "mirrored: blue on the left";
}

// Regression: a restart (a chain rebuild, a camera switch) began the picture times at zero
// again, so a movie recording through it found every place taken and froze.
TEST_F(StillCameraTest, PictureTimesRunOnOverARestart)
{
    StillCamera &c = make({}, /*live=*/false);
    c.setOutputImageOrientation(InterfaceOrientation::landscapeRight);
    c.setFrameRate(25.0);
    c.startCameraCapture();
    show(noisePicture({32, 18}));
    show(noisePicture({32, 18}));
    c.stopCameraCapture();
    c.startCameraCapture();
    show(noisePicture({32, 18}));
    std::lock_guard lock(out.mutex);
    // The picture after the restart carries on at 0.08 s, one step after the last, so times keep
    // rising for whoever records them.
    EXPECT_EQ(out.times, (std::vector<double>{0.0, 1.0 / 25.0, 2.0 / 25.0}));
}

TEST_F(StillCameraTest, LivePicturesAreTimedByTheCamerasClockFromTheStart)
{
    using namespace std::chrono_literals;
    StillCamera &c = make();
    // The clock moves only when told to, so the times below are exact and do not depend on how
    // fast the test runs.
    clock.advance(5s); // before the start: not counted
    ASSERT_TRUE(c.startCameraCapture());
    ASSERT_FALSE(source->starts().empty());
    EXPECT_EQ(source->starts().back().clock, &clock) << "the source is paced by the same clock";
    show(noisePicture({32, 18}));
    clock.advance(40ms);
    show(noisePicture({32, 18}));
    clock.advance(1s);
    show(noisePicture({32, 18}));
    std::lock_guard lock(out.mutex);
    // Zero is the moment of the start: 40 ms later gives 0.04, and another second gives 1.04. The
    // 5 s before it do not appear.
    EXPECT_EQ(out.times, (std::vector<double>{0.0, 0.04, 1.04}));
}

TEST_F(StillCameraTest, ExposureUpdateComesOnceAfterEachChange)
{
    StillCamera &c = make();
    CountingDelegate delegate;
    c.setDelegate(&delegate);
    c.setOutputImageOrientation(InterfaceOrientation::landscapeRight);
    c.startCameraCapture();
    show(noisePicture({32, 18}));
    // Starting the camera and showing a first picture are no exposure change, so nothing is
    // reported yet.
    EXPECT_EQ(delegate.updates, 0);

    // Both values are set first and reach the device together with commitExposure().
    c.setISO(800.0f);
    c.setExposureDuration(RationalTime::make(1, 12));
    ASSERT_TRUE(c.commitExposure());
    EXPECT_EQ(device->exposure().iso, 800.0f);
    EXPECT_EQ(device->exposure().duration, RationalTime::make(1, 12));
    show(noisePicture({32, 18}));
    // The second picture shows that one change is reported once and not again with each later
    // picture.
    show(noisePicture({32, 18}));
    EXPECT_EQ(delegate.updates, 1);

    c.setISO(1600.0f); // the duration stays
    c.commitExposure();
    EXPECT_EQ(device->exposure().duration, RationalTime::make(1, 12));
    ASSERT_TRUE(c.setAutomaticExposure());
    ASSERT_TRUE(c.setAutomaticExposure()); // already there: no change, no update
    // The commit and the switch to automatic both came since the last picture, so this one picture
    // reports them together and the count goes from 1 to 2.
    show(noisePicture({32, 18}));
    EXPECT_EQ(delegate.updates, 2) << "changes before one picture make one update";
    // Two commits and one switch to automatic; the repeated switch never reached the device as a
    // change.
    EXPECT_EQ(device->changes().size(), 3u);
}

TEST_F(StillCameraTest, InterpolatesIsoLinearly)
{
    EXPECT_FLOAT_EQ(StillCamera::interpolate(100.0f, 3200.0f, 0.0f), 100.0f);
    // 100 + 0.8 · (3200 − 100) = 2580.
    EXPECT_FLOAT_EQ(StillCamera::interpolate(100.0f, 3200.0f, 0.8f), 2580.0f);
    EXPECT_FLOAT_EQ(StillCamera::interpolate(100.0f, 3200.0f, 1.0f), 3200.0f);
}

TEST_F(StillCameraTest, PhotographRunsThroughTheFilterAndCarriesItsOrientation)
{
    StillCamera &c = make();
    c.setOutputImageOrientation(InterfaceOrientation::landscapeRight);
    c.startCameraCapture();
    CropFilter crop;
    crop.setCropRegion({0.0, 0.0, 0.5, 1.0}); // the red left half
    std::mutex mutex;
    std::optional<std::vector<std::uint8_t>> jpeg;
    bool answered = false;
    c.capturePhotoAsJPEGProcessedUpToFilter(&crop, Image::Orientation::Right,
                                            [&](auto data, auto error) {
                                                std::lock_guard lock(mutex);
                                                EXPECT_FALSE(error.has_value());
                                                jpeg = std::move(data);
                                                answered = true;
                                            });
    show(halves({64, 36}));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return answered;
    }));
    ASSERT_TRUE(jpeg.has_value());
    // Stored turned upright, its EXIF orientation 1: any viewer shows it the same way.
    const cv::Mat stored = cv::imdecode(*jpeg, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    EXPECT_EQ(stored.size(), cv::Size(36, 32));
    EXPECT_EQ(cv::imdecode(*jpeg, cv::IMREAD_COLOR).size(), cv::Size(36, 32));
    EXPECT_EQ(imagecodec::jpegExifOrientation(*jpeg), 1);
    EXPECT_GT(cv::mean(stored)[2], 200.0);
    EXPECT_EQ(out.count(), 1u) << "the targets got the picture as usual";
}

TEST_F(StillCameraTest, PhotographWhileStoppedOrStoppingFails)
{
    StillCamera &c = make();
    std::atomic<int> errors{0};
    const auto completion = [&](auto data, auto error) {
        // Counts an answer only if it has an error and no data, so a photograph made by mistake
        // would keep the count below 2.
        if (!data && error)
            ++errors;
    };
    // Asked before the start, this request has no running camera to serve it.
    c.capturePhotoAsJPEGProcessedUpToFilter(nullptr, Image::Orientation::Up, completion);
    c.startCameraCapture();
    // This one is still waiting for a picture when the camera stops; it has to be answered with an
    // error, or its caller would wait for ever.
    c.capturePhotoAsJPEGProcessedUpToFilter(nullptr, Image::Orientation::Up, completion);
    c.stopCameraCapture(); // before any picture came
    EXPECT_TRUE(waitUntil([&] { return errors == 2; }));
}
