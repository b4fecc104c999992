#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "engine/video_camera.h"
#include "engine/video_camera_delegate.h"
#include "platform/image_view.h"
#include "support/event_loop.h"
#include "support/fake_camera_source.h"

namespace {

// Replaces each frame by a 3-channel R, G, B matrix, as the engine does while exposing.
class PaintingDelegate final : public VideoCameraDelegate {
public:
    void processImage(cv::Mat &image) override
    {
        ++frames;
        image = cv::Mat(image.rows, image.cols, CV_8UC3, cv::Scalar(1, 2, 3));
    }
    std::atomic<int> frames{0};
};

struct CameraRig {
    CameraRig(ImageView *view)
    {
        auto source = std::make_unique<FakeCameraSource>();
        fake = source.get();
        camera = std::make_unique<VideoCamera>(view, std::move(source));
        camera->setDelegate(&delegate);
    }
    PaintingDelegate delegate;
    FakeCameraSource *fake = nullptr;
    std::unique_ptr<VideoCamera> camera;
};

// A portrait frame, the shape the camera screen's frames have.
cv::Mat frame()
{
    return cv::Mat(6, 4, CV_8UC4, cv::Scalar(0, 0, 0, 255));
}

} // namespace

TEST(VideoCamera, ShowsTheMatrixTheDelegateLeavesAndWaitsForTheMainThread)
{
    ImageView view;
    CameraRig rig(&view);
    rig.camera->start();
    rig.fake->push(frame());
    // The delivery thread is blocked until the main thread shows the frame.
    EXPECT_FALSE(rig.fake->waitIdle(std::chrono::milliseconds(100)));
    ASSERT_TRUE(waitUntil([&] { return view.imageSerial() == 1; }));
    EXPECT_TRUE(rig.fake->waitIdle());
    const cv::Mat shown = view.image().pixels();
    ASSERT_EQ(shown.size(), cv::Size(4, 6));
    ASSERT_EQ(shown.type(), CV_8UC4) << "shown as B, G, R, A";
    EXPECT_EQ(shown.at<cv::Vec4b>(0, 0), cv::Vec4b(3, 2, 1, 255)) << "3 channels read as R, G, B";
    rig.camera->stop();
}

TEST(VideoCamera, StopWhileADeliveryWaitsForTheMainThreadDoesNotHang)
{
    ImageView view;
    CameraRig rig(&view);
    rig.camera->start();
    rig.fake->push(frame());
    ASSERT_TRUE(waitUntil([&] { return rig.delegate.frames == 1; }));
    rig.camera->stop(); // the main thread never ran the hand-over
    EXPECT_FALSE(rig.camera->running());
    drainMainQueue(); // the late hand-over still runs safely
}

TEST(VideoCamera, StartsOnceAndFromOtherThreadsOnTheMainThread)
{
    CameraRig rig(nullptr);
    std::thread([&] { rig.camera->start(); }).join();
    EXPECT_FALSE(rig.camera->running()) << "re-posted, not run on the calling thread";
    ASSERT_TRUE(waitUntil([&] { return rig.camera->running(); }));
    rig.camera->start();
    EXPECT_EQ(rig.fake->starts().size(), 1u);
    EXPECT_EQ(rig.fake->starts()[0].frameRate, 30.0);
    EXPECT_EQ(rig.fake->starts()[0].frameSize, cv::Size(1920, 1080));
}

// Regression: a start called off the main thread was re-posted with a bare pointer to the
// camera, which ran on a destroyed camera when it went first.
TEST(VideoCamera, StartRepostedFromAnotherThreadDoesNothingOnceTheCameraIsGone)
{
    auto rig = std::make_unique<CameraRig>(nullptr);
    std::thread([&] { rig->camera->start(); }).join();
    rig.reset();
    drainMainQueue(); // the re-posted start finds no camera
}

TEST(VideoCamera, SwitchingCamerasRestartsARunningCameraOnTheOtherSide)
{
    CameraRig rig(nullptr);
    rig.camera->switchCameras(); // stopped: only the position changes
    EXPECT_EQ(rig.camera->defaultPosition(), CameraSource::Position::Front);
    EXPECT_TRUE(rig.fake->starts().empty());

    rig.camera->start();
    rig.camera->switchCameras();
    const std::vector<CameraSource::Settings> starts = rig.fake->starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].position, CameraSource::Position::Front);
    EXPECT_TRUE(starts[0].mirrored) << "the front camera is mirrored";
    EXPECT_EQ(starts[1].position, CameraSource::Position::Back);
    EXPECT_FALSE(starts[1].mirrored);
    EXPECT_EQ(rig.fake->stops(), 1);
    EXPECT_TRUE(rig.camera->running());
}

// Keeps a copy of every frame it is handed.
class KeepingDelegate final : public VideoCameraDelegate {
public:
    void processImage(cv::Mat &image) override { frames.push_back(image.clone()); }
    std::vector<cv::Mat> frames; // delivery thread while running
};

// Regression: a landscape webcam's frames reached the engine cut to the portrait camera
// screen's shape (the middle 405 x 720 of 1280 x 720). Every frame comes whole, as filmed, and
// the camera is asked for the preset's size as it is.
TEST(VideoCamera, FramesReachTheDelegateWholeWhateverTheVideoOrientation)
{
    cv::Mat webcam(720, 1280, CV_8UC4);
    cv::randu(webcam, 0, 256);
    for (const InterfaceOrientation orientation :
         {InterfaceOrientation::portrait, InterfaceOrientation::landscapeLeft}) {
        SCOPED_TRACE(int(orientation));
        auto source = std::make_unique<FakeCameraSource>();
        FakeCameraSource &fake = *source;
        VideoCamera camera(nullptr, std::move(source));
        KeepingDelegate delegate;
        camera.setDelegate(&delegate);
        camera.setVideoOrientation(orientation);
        ASSERT_TRUE(camera.start());
        EXPECT_EQ(fake.starts().back().frameSize, cv::Size(1920, 1080)) << "never turned";
        fake.push(webcam);
        fake.push(frame());
        ASSERT_TRUE(fake.waitIdle());
        camera.stop();
        ASSERT_EQ(delegate.frames.size(), 2u);
        EXPECT_EQ(cv::norm(delegate.frames[0], webcam, cv::NORM_INF), 0.0);
        EXPECT_EQ(delegate.frames[1].size(), cv::Size(4, 6));
    }
}

TEST(VideoCamera, WithoutACameraNothingStarts)
{
    auto source = std::make_unique<FakeCameraSource>(true, /*opens=*/false);
    VideoCamera camera(nullptr, std::move(source));
    camera.start();
    EXPECT_FALSE(camera.running());
}

namespace {

// A view of the live picture as the engine sets it up, and a camera without a delegate showing
// the camera's B, G, R, A frames in it.
struct ShowingRig {
    ShowingRig()
    {
        view.setContentMode(ImageView::ContentMode::AspectFit);
        auto source = std::make_unique<FakeCameraSource>();
        fake = source.get();
        camera = std::make_unique<VideoCamera>(&view, std::move(source));
    }
    // Pushes a 64 x 32 frame of `blue` and waits until the view shows it.
    ::testing::AssertionResult show(int blue)
    {
        const quint64 before = view.imageSerial();
        fake->push(cv::Mat(32, 64, CV_8UC4, cv::Scalar(blue, 0, 0, 255)));
        if (!waitUntil([&] { return view.imageSerial() > before; }))
            return ::testing::AssertionFailure() << "no picture shown";
        return ::testing::AssertionSuccess();
    }
    ImageView view;
    FakeCameraSource *fake = nullptr;
    std::unique_ptr<VideoCamera> camera;
};

} // namespace

// The picture shown is the frame halved to the size the view is drawn at (its item tells it),
// as B, G, R, A; the whole frame while that size is unknown or empty. A change of size or content
// mode counts from the next picture made: one made after the view learnt its size never has
// the size of before (the camera starts before its view is laid out).
TEST(VideoCamera, ThePictureShownFollowsTheViewsDrawnSize)
{
    ShowingRig rig;
    ASSERT_TRUE(rig.camera->start());
    struct Row {
        const char *what;
        QSize pixels;
        ImageView::ContentMode mode;
        cv::Size shown;
    };
    const Row rows[] = {
        {"unknown: the whole frame", {}, ImageView::ContentMode::AspectFit, {64, 32}},
        {"a square of half the width", {32, 32}, ImageView::ContentMode::AspectFit, {32, 16}},
        {"a quarter, with bars", {16, 64}, ImageView::ContentMode::AspectFit, {16, 8}},
        {"an empty area", {0, 0}, ImageView::ContentMode::AspectFit, {64, 32}},
        {"filling a small square: the height counts",
         {16, 16},
         ImageView::ContentMode::AspectFill,
         {32, 16}},
        {"larger than the frame: never enlarged",
         {500, 500},
         ImageView::ContentMode::AspectFit,
         {64, 32}},
    };
    int blue = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        rig.view.setPixelSize(row.pixels);
        rig.view.setContentMode(row.mode);
        ASSERT_TRUE(rig.show(++blue));
        const cv::Mat shown = rig.view.image().pixels();
        EXPECT_EQ(shown.size(), row.shown);
        ASSERT_EQ(shown.type(), CV_8UC4);
        EXPECT_EQ(shown.at<cv::Vec4b>(0, 0), cv::Vec4b(std::uint8_t(blue), 0, 0, 255));
    }
    rig.camera->stop();
}

// Regression guard: pictures are made in reused buffers, and one still held (by the view's
// item until it draws the next, by the gallery button after a snapshot) must never be written
// over by later frames.
TEST(VideoCamera, APictureStillHeldIsNeverWrittenOver)
{
    ShowingRig rig;
    rig.view.setPixelSize({32, 16});
    ASSERT_TRUE(rig.camera->start());
    ASSERT_TRUE(rig.show(10));
    ASSERT_TRUE(rig.show(10));
    const Image held = rig.view.image();
    std::set<const uchar *> buffers;
    for (int blue = 20; blue <= 200; blue += 10) {
        ASSERT_TRUE(rig.show(blue));
        buffers.insert(rig.view.image().pixels().data);
    }
    rig.camera->stop();
    cv::Mat blues;
    cv::extractChannel(held.pixels(), blues, 0);
    EXPECT_EQ(cv::countNonZero(blues != 10), 0) << "the held picture was written over";
    EXPECT_FALSE(buffers.count(held.pixels().data));
    EXPECT_LE(buffers.size(), 3u) << "buffers nobody holds are reused";
}
