#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/exposure_kernels.h"
#include "engine_fixture.h"
#include "support/event_loop.h"

namespace {

cv::Vec3b rgbAt(const cv::Mat &preview, int x = 0, int y = 0)
{
    return preview.at<cv::Vec3b>(y, x);
}

cv::Mat decodeJpeg(const std::vector<std::uint8_t> &jpeg)
{
    return cv::imdecode(jpeg, cv::IMREAD_COLOR);
}

// A camera with one frame in flight: its delivery thread holds the frame back until stop() is
// called, then hands it on while stop() waits for the thread.
class FrameAtStopSource final : public CameraSource {
public:
    ~FrameAtStopSource() override { stop(); }

    std::string name() const override { return "frame at stop"; }
    bool start(const Settings &, FrameHandler onFrame, FinishedHandler) override
    {
        // Runs on the source's delivery thread.
        thread_ = std::thread([this, onFrame = std::move(onFrame)] {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return stopping_; });
            lock.unlock();
            cv::Mat frame(4, 4, CV_8UC4, cv::Scalar(90, 90, 90, 255));
            onFrame(frame);
            delivered_ = true;
        });
        return true;
    }
    void stop() override
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    bool isRunning() const override { return thread_.joinable(); }
    bool isLive() const override { return true; }

    void waitUntilFrameIsDue()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    std::atomic<bool> delivered_{false};

private:
    std::mutex mutex_; // guards entered_ and stopping_
    std::condition_variable changed_;
    bool entered_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace

TEST_F(EngineTest, IdleFramesPassThroughAsTheLivePicture)
{
    const cv::Mat frame = solid(8, 6, 10, 20, 30);
    cv::Mat image = frame.clone();
    const uchar *buffer = image.data;
    engine->processImage(image);

    EXPECT_EQ(image.data, buffer) << "the camera's own buffer is shown, untouched";
    EXPECT_EQ(cv::norm(image, frame, cv::NORM_INF), 0);
    EXPECT_EQ(engine->frameCount(), 0);
    EXPECT_EQ(engine->width(), 8);
    EXPECT_EQ(engine->heigth(), 6);
}

TEST_F(EngineTest, ExposureStartsBlackAndBuildsUpTowardsTheScene)
{
    // brightFactor 3 gives k = 0.1: a static level of 200 reads 0, then 20, 38, 54.
    engine->setBrightFactor(3.0);
    engine->startCapturing();
    const cv::Mat scene = solid(4, 4, 200, 200, 200);
    const std::vector<int> expected = {0, 20, 38, 54};
    for (int level : expected)
        EXPECT_EQ(rgbAt(step(scene))[0], level);
    EXPECT_EQ(engine->frameCount(), 4);
}

TEST_F(EngineTest, DarkerFramesNeverDarkenTheAccumulator)
{
    engine->setBrightFactor(30.0); // k = 1: a brighter value is copied at once
    engine->startCapturing();
    step(solid(2, 2, 0, 0, 0));
    EXPECT_EQ(rgbAt(step(solid(2, 2, 50, 150, 250))), cv::Vec3b(250, 150, 50));
    EXPECT_EQ(rgbAt(step(solid(2, 2, 10, 200, 100))), cv::Vec3b(250, 200, 50));
}

TEST_F(EngineTest, BrightFactorZeroFreezesTheAccumulatorAtBlack)
{
    engine->setBrightFactor(0.0);
    engine->startCapturing();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rgbAt(step(solid(2, 2, 255, 255, 255))), cv::Vec3b(0, 0, 0));
}

TEST_F(EngineTest, MatchesTheOpenCvFormulationOverManyFrames)
{
    cv::RNG rng(7);
    engine->setBrightFactor(1.5);
    engine->startCapturing();
    cv::Mat reference, referencePreview;
    for (int i = 0; i < 12; ++i) {
        cv::Mat frame(31, 17, CV_8UC4);
        rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
        const cv::Mat preview = step(frame);
        if (i == 0) {
            reference = cv::Mat::zeros(frame.size(), CV_8UC4);
            continue;
        }
        exposure::accumulateReference(reference, frame, 1.5 * exposure::kThirtieth,
                                      referencePreview);
        ASSERT_EQ(cv::norm(preview, referencePreview, cv::NORM_INF), 0) << "frame " << i;
    }
}

// A video's planes fold in as their B, G, R, A picture would, once the exposure has its first
// frame; otherwise, with the colours changed, or at another size, the engine declines them and
// the camera converts them.
TEST_F(EngineTest, PlanarFramesFoldAsTheirPictureWouldOrAreDeclined)
{
    const cv::Size size(37, 9);
    cv::RNG rng(3);
    std::vector<cv::Mat> planes;
    for (int i = 0; i < 6; ++i) {
        planes.emplace_back(size.height * 2 + 2, size.width, CV_8UC1); // Y, then U, then V
        rng.fill(planes.back(), cv::RNG::UNIFORM, 0, 256);
    }
    const auto frameOf = [&](const cv::Mat &p) {
        YuvFrame frame;
        frame.size = size;
        frame.y = p.data;
        frame.u = p.ptr(size.height);
        frame.v = p.ptr(size.height + 3); // after U's 5 rows of half the stride
        frame.yStride = int(p.step);
        frame.uStride = frame.vStride = int(p.step) / 2;
        frame.weights = YuvWeights::of(YuvWeights::Matrix::bt709, false);
        return frame;
    };
    const auto picture = [&](const cv::Mat &p) {
        cv::Mat bgra;
        exposure::yuvToBgraReference(frameOf(p), bgra);
        return bgra;
    };

    engine->setBrightFactor(1.5);
    cv::Mat image;
    EXPECT_FALSE(engine->processPlanarImage(frameOf(planes[0]), image)) << "not exposing";
    engine->startCapturing();
    EXPECT_FALSE(engine->processPlanarImage(frameOf(planes[0]), image)) << "no first frame";
    step(picture(planes[0]));
    cv::Mat reference = cv::Mat::zeros(size, CV_8UC4), referencePreview;
    for (int i = 1; i < 4; ++i) {
        if (i == 1 && !engine->processPlanarImage(frameOf(planes[i]), image)) {
            // Without AVX2 the engine declines every frame, and the camera converts them.
            cv::Mat probe = cv::Mat::zeros(size, CV_8UC4), probePreview;
            ASSERT_FALSE(exposure::accumulatePlanar(probe, frameOf(planes[i]),
                                                    1.5 * exposure::kThirtieth, probePreview))
                << "the engine declined planes that the kernel folds";
            GTEST_SKIP() << "no AVX2 on this processor";
        }
        if (i > 1) {
            ASSERT_TRUE(engine->processPlanarImage(frameOf(planes[i]), image));
        }
        exposure::accumulateReference(reference, picture(planes[i]),
                                      1.5 * exposure::kThirtieth, referencePreview);
        ASSERT_EQ(cv::norm(image, referencePreview, cv::NORM_INF), 0) << "frame " << i;
    }
    EXPECT_EQ(engine->frameCount(), 4);

    engine->setSaturation(1.5);
    EXPECT_FALSE(engine->processPlanarImage(frameOf(planes[4]), image)) << "colours changed";
    engine->setSaturation(1.0);
    YuvFrame smaller = frameOf(planes[5]);
    smaller.size = cv::Size(36, 8);
    EXPECT_FALSE(engine->processPlanarImage(smaller, image)) << "another size";
    EXPECT_EQ(engine->frameCount(), 4);
}

TEST_F(EngineTest, StopCapturingDeliversOnePhotographAfterTheNextFrame)
{
    engine->setBrightFactor(30.0);
    engine->startCapturing();
    step(solid(6, 4, 0, 0, 0));
    engine->stopCapturing();
    EXPECT_TRUE(engine->isRecording());
    step(solid(6, 4, 40, 80, 120)); // folded in, then the exposure ends
    EXPECT_FALSE(engine->isRecording());
    EXPECT_EQ(engine->frameCount(), 0);
    EXPECT_FALSE(engine->captureThis());

    step(solid(6, 4, 255, 255, 255)); // idle again: not accumulated
    drainMainQueue();
    ASSERT_EQ(delegate.photos.size(), 1u);
    const cv::Mat photo = decodeJpeg(delegate.photos[0]);
    ASSERT_EQ(photo.size(), cv::Size(6, 4));
    const cv::Vec3b bgr = photo.at<cv::Vec3b>(2, 3);
    EXPECT_NEAR(bgr[0], 40, 3);
    EXPECT_NEAR(bgr[1], 80, 3);
    EXPECT_NEAR(bgr[2], 120, 3);
}

TEST_F(EngineTest, StopCapturingWhileIdleDoesNotEndTheNextExposure)
{
    // Regression: a stop pressed while idle used to stay pending and end the next exposure
    // after its first frame with a black photograph.
    engine->stopCapturing();
    engine->startCapturing();
    step(solid(2, 2, 90, 90, 90));
    step(solid(2, 2, 90, 90, 90));
    drainMainQueue();
    EXPECT_TRUE(engine->isRecording());
    EXPECT_TRUE(delegate.photos.empty());
}

TEST_F(EngineTest, PhotographKeepsItsAccumulatorWhenTheNextExposureStartsFirst)
{
    // Regression: the delivery read the shared accumulator, which a new exposure had already
    // cleared to black.
    engine->setBrightFactor(30.0);
    engine->startCapturing();
    step(solid(4, 4, 0, 0, 0));
    engine->stopCapturing();
    step(solid(4, 4, 200, 200, 200));
    engine->startCapturing(); // before the posted delivery has run
    step(solid(4, 4, 10, 10, 10));
    drainMainQueue();
    ASSERT_EQ(delegate.photos.size(), 1u);
    EXPECT_NEAR(decodeJpeg(delegate.photos[0]).at<cv::Vec3b>(1, 1)[0], 200, 3);
}

TEST_F(EngineTest, FrameOfAnotherSizeRestartsTheExposure)
{
    // Regression: switching cameras mid-exposure used to throw from inside the frame step.
    engine->setBrightFactor(30.0);
    engine->startCapturing();
    step(solid(8, 8, 0, 0, 0));
    step(solid(8, 8, 100, 100, 100));
    const cv::Mat preview = step(solid(5, 3, 100, 100, 100));
    EXPECT_EQ(preview.size(), cv::Size(5, 3));
    EXPECT_EQ(rgbAt(preview), cv::Vec3b(0, 0, 0)) << "a new exposure starts black";
    EXPECT_EQ(engine->frameCount(), 1);
    EXPECT_EQ(rgbAt(step(solid(5, 3, 100, 100, 100))), cv::Vec3b(100, 100, 100));
}

TEST_F(EngineTest, SaturationOneLeavesFramesAloneAndZeroMakesThemGrey)
{
    engine->setSaturation(0.0);
    const cv::Mat grey = step(solid(3, 3, 30, 60, 200));
    ASSERT_EQ(grey.channels(), 4);
    const cv::Vec4b pixel = grey.at<cv::Vec4b>(1, 1);
    EXPECT_EQ(pixel[0], 200);
    EXPECT_EQ(pixel[1], 200);
    EXPECT_EQ(pixel[2], 200);
    EXPECT_EQ(pixel[3], 255);

    engine->setSaturation(1.0);
    const cv::Mat untouched = step(solid(3, 3, 30, 60, 200));
    EXPECT_EQ(untouched.at<cv::Vec4b>(1, 1), cv::Vec4b(30, 60, 200, 255));
}

TEST_F(EngineTest, SaturationChangesOnlyTheFramesThatFollow)
{
    engine->setBrightFactor(30.0);
    engine->startCapturing();
    step(solid(2, 2, 0, 0, 0));
    step(solid(2, 2, 20, 40, 200)); // coloured
    engine->setSaturation(0.0);
    const cv::Mat preview = step(solid(2, 2, 0, 0, 10)); // darker: nothing changes
    EXPECT_EQ(rgbAt(preview), cv::Vec3b(200, 40, 20)) << "the accumulator is not recoloured";
}

TEST_F(EngineTest, RotateCameraDropsAPendingPhotographRequest)
{
    engine->startCapturing();
    step(solid(2, 2, 9, 9, 9));
    engine->stopCapturing();
    engine->rotateCamera();
    EXPECT_FALSE(engine->captureThis());
    EXPECT_EQ(engine->videoCamera().defaultPosition(), CameraSource::Position::Front);
    step(solid(2, 2, 9, 9, 9));
    drainMainQueue();
    EXPECT_TRUE(delegate.photos.empty());
}

// Regression: an engine released without stop() while a frame was in flight asked for a
// reference to itself on the delivery thread to post the photograph; std::bad_weak_ptr ended
// the process.
TEST_F(EngineTest, ReleaseWithoutStopWhileAFrameIsInFlightDeliversNothing)
{
    auto source = std::make_unique<FrameAtStopSource>();
    FrameAtStopSource &gate = *source;
    engine = NocterraController::create(nullptr, std::move(source));
    engine->setDelegate(&delegate);
    engine->startCapturing();
    engine->captureAndSavePhoto(); // the next frame ends the exposure with a photograph
    engine->start();
    gate.waitUntilFrameIsDue();
    engine.reset(); // the destructor's stop lets the frame run while the engine goes
    EXPECT_TRUE(gate.delivered_);
    drainMainQueue();
    EXPECT_TRUE(delegate.photos.empty());
}

// Regression: the command line asked the camera whether it was running right after starting
// it; a one-picture input could have delivered its picture and stopped by then, which read as
// "it gives no video frames" on a busy machine. start() itself now says whether it started.
TEST_F(EngineTest, OnePictureInputThatEndsBeforeStartReturnsCountsAsStarted)
{
    auto source = std::make_unique<EndsBeforeStartReturnsSource>();
    EndsBeforeStartReturnsSource &ended = *source;
    engine = NocterraController::create(nullptr, std::move(source));
    engine->setDelegate(&delegate);
    NocterraController::Configuration configuration;
    configuration.capturing = true;
    EXPECT_TRUE(engine->start(configuration));
    EXPECT_EQ(ended.delivered, 1);
    EXPECT_FALSE(engine->videoCamera().running());

    // A camera that cannot be opened is the failure.
    engine = NocterraController::create(nullptr, std::make_unique<FakeCameraSource>(false, false));
    EXPECT_FALSE(engine->start(configuration));
}

TEST_F(EngineTest, FixRotationTurnsByDeviceOrientation)
{
    // A 3 x 2 image with a marked top-left pixel.
    cv::Mat pixels(2, 3, CV_8UC3, cv::Scalar(0, 0, 0));
    pixels.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 255, 255);
    const Image image(pixels);

    struct Case {
        DeviceOrientation orientation;
        cv::Size size;
        cv::Point marked; // where the top-left pixel ends up
        const char *why;
    };
    const Case cases[] = {
        {DeviceOrientation::portrait, {3, 2}, {0, 0}, "portrait returns the image itself"},
        {DeviceOrientation::landscapeLeft,
         {2, 3},
         {0, 2},
         "landscape left turns counter-clockwise"},
        {DeviceOrientation::landscapeRight, {2, 3}, {1, 0}, "landscape right turns clockwise"},
        {DeviceOrientation::portraitUpsideDown,
         {2, 3},
         {1, 0},
         "any other orientation turns clockwise"},
    };
    for (const Case &c : cases) {
        engine->setDeviceOrientation(c.orientation);
        const Image turned = engine->fixRotation(image);
        const cv::Mat upright = turned.uprightPixels();
        EXPECT_EQ(upright.size(), c.size) << c.why;
        EXPECT_EQ(upright.at<cv::Vec3b>(c.marked)[0], 255) << c.why;
        if (c.orientation == DeviceOrientation::portrait) {
            EXPECT_EQ(turned.pixels().data, image.pixels().data) << c.why;
        }
    }
}

TEST_F(EngineTest, UIImageFromCVMatReadsGreyRgbAndBgra)
{
    const cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(77));
    const cv::Mat rgb(2, 2, CV_8UC3, cv::Scalar(10, 20, 30)); // R, G, B in memory
    const cv::Mat bgra(2, 2, CV_8UC4, cv::Scalar(10, 20, 30, 0));

    const Image g = NocterraController::UIImageFromCVMat(grey);
    EXPECT_EQ(g.pixels().channels(), 1);
    EXPECT_EQ(g.pixels().at<uchar>(0, 0), 77);
    EXPECT_NE(g.pixels().data, grey.data) << "the image holds a copy";

    const Image c = NocterraController::UIImageFromCVMat(rgb);
    EXPECT_EQ(c.pixels().at<cv::Vec3b>(0, 0), cv::Vec3b(30, 20, 10)) << "stored as B, G, R";

    const Image a = NocterraController::UIImageFromCVMat(bgra);
    EXPECT_EQ(a.pixels().channels(), 3) << "the alpha byte is ignored";
    EXPECT_EQ(a.pixels().at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30));
}

TEST_F(EngineTest, LocalLibraryPathIsMadeOnceUnderDocuments)
{
    const std::string first = NocterraController::getLocalLibraryPath();
    EXPECT_EQ(first, home.path().toStdString() + "/Documents/Library");
    EXPECT_TRUE(std::filesystem::is_directory(first));
    EXPECT_EQ(NocterraController::getLocalLibraryPath(), first);
}

// A batch run makes the same exposure as a watched one, with its fade, but no picture per frame:
// each step leaves its frame as it came, the picture is made when asked and as the exposure
// ends (the step that ends it leaves it in its frame), and the photograph comes as PNG alone
// when asked so.
TEST_F(EngineTest, BatchRunsFoldTheSameExposureWithoutAPicturePerFrame)
{
    cv::RNG rng(11);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 8; ++i) {
        cv::Mat frame(24, 40, CV_8UC4);
        rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
        frames.push_back(frame);
    }
    // The watched engine, frame by frame: its previews, as images hold their pixels.
    engine->setFade(0.2);
    engine->startCapturing();
    std::vector<cv::Mat> watched;
    for (const cv::Mat &frame : frames) {
        watched.emplace_back();
        cv::cvtColor(step(frame), watched.back(), cv::COLOR_RGB2BGR);
    }

    const std::shared_ptr<NocterraController> batch = NocterraController::create(
        nullptr, std::make_unique<FakeCameraSource>(/*live=*/false));
    RecordingDelegate results;
    batch->setDelegate(&results);
    ASSERT_TRUE(batch->start({.fade = 0.2,
                              .capturing = true,
                              .photoFormat = NocterraController::PhotoFormat::png,
                              .batch = true}));
    batch->stop(); // the test hands the frames in itself, standing in for the delivery thread
    const std::size_t last = frames.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        cv::Mat image = frames[i].clone();
        batch->processImage(image);
        EXPECT_EQ(cv::norm(image, frames[i], cv::NORM_INF), 0) << "frame " << i << " as it came";
    }
    const Image asked = batch->exposurePicture();
    ASSERT_FALSE(asked.isNull());
    EXPECT_EQ(cv::norm(asked.pixels(), watched[last - 1], cv::NORM_INF), 0)
        << "the picture when asked";

    batch->stopCapturing();
    cv::Mat image = frames[last].clone();
    batch->processImage(image);
    ASSERT_EQ(image.type(), CV_8UC3);
    cv::cvtColor(image, image, cv::COLOR_RGB2BGR);
    EXPECT_EQ(cv::norm(image, watched[last], cv::NORM_INF), 0) << "the picture as it ended";
    ASSERT_TRUE(waitUntil([&] { return !results.photos.empty(); }));
    const std::vector<std::uint8_t> &png = results.photos[0];
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(cv::norm(cv::imdecode(png, cv::IMREAD_COLOR), watched[last], cv::NORM_INF), 0)
        << "the photograph, losslessly";
}
