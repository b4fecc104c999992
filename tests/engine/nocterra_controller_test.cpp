#include <gtest/gtest.h>

#include <QThreadPool>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "mediaio/photo_facts.h"
#include "engine/exposure_kernels.h"
#include "engine_fixture.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/stack_scenes.h"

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

// --- the stack kind ---

namespace {

using Kind = NocterraController::ExposureKind;

// Level and noise of the green of a picture's middle (a tenth of each side left out).
struct Levels {
    double level;
    double noise;
};

Levels levelsOf(const cv::Mat &picture)
{
    const cv::Rect middle(picture.cols / 10, picture.rows / 10, picture.cols * 8 / 10,
                          picture.rows * 8 / 10);
    cv::Mat green;
    cv::extractChannel(picture(middle), green, 1);
    cv::Scalar mean, deviation;
    cv::meanStdDev(green, mean, deviation);
    return {mean[0], deviation[0]};
}

class StackEngineTest : public EngineTest {
protected:
    static constexpr int kLevel = 46;
    static constexpr double kSigma = 15.5;
    static inline const cv::Size kFrame{160, 120};

    // A stack exposure of `count` frames of the flat noisy scene, the last one ending it; the
    // photograph, decoded. `framesStacked` (if given) says how many went in.
    cv::Mat stackOfFlatScene(int count, std::int64_t *framesStacked = nullptr)
    {
        const std::size_t before = delegate.photos.size();
        engine->setExposureKind(Kind::stack);
        engine->startCapturing();
        for (int i = 0; i < count; ++i) {
            if (i == count - 1) {
                if (framesStacked)
                    *framesStacked = engine->frameCount() + 1;
                engine->stopCapturing();
            }
            step(scenes::flatFrame(kFrame, kLevel, kSigma, noise));
        }
        drainMainQueue();
        if (delegate.photos.size() != before + 1)
            return {};
        return decodeJpeg(delegate.photos.back());
    }

    // Waits until the pool's work (16-bit copies) is done and its results delivered.
    static void finishBackgroundWork()
    {
        QThreadPool::globalInstance()->waitForDone();
        drainMainQueue();
    }

    cv::RNG noise{20};
};

} // namespace

TEST_F(StackEngineTest, StackOfANoisyStillSceneIsCleanerThanOneFrameByTheSquareRootOfItsFrames)
{
    const cv::Mat one = stackOfFlatScene(1);
    std::int64_t frames = 0;
    const cv::Mat stacked = stackOfFlatScene(40, &frames);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(stacked.empty());
    EXPECT_EQ(stacked.size(), kFrame) << "a scene without detail is not cut";
    // A flat scene has nothing to align on: the first frames are refused until the aligner
    // gives up, and the rest are taken as they come.
    EXPECT_GE(frames, 30);

    const Levels single = levelsOf(one), mean = levelsOf(stacked);
    // Both are brightened to mid-grey from the dim scene's 46.
    EXPECT_NEAR(single.level, 118, 6);
    EXPECT_NEAR(mean.level, 118, 3);
    EXPECT_GT(single.noise, 1.5 * kSigma) << "one frame's noise, brightened with it";
    EXPECT_LT(mean.noise, 1.3 * single.noise / std::sqrt(double(frames)))
        << single.noise << " in one frame, " << frames << " frames";
}

TEST_F(StackEngineTest, LiveViewShowsTheStackSoFarAndIdleFramesAsTheyCome)
{
    engine->setExposureKind(Kind::stack);
    const cv::Mat idleFrame = scenes::flatFrame(kFrame, kLevel, kSigma, noise);
    EXPECT_EQ(cv::norm(step(idleFrame), idleFrame, cv::NORM_INF), 0) << "idle: the frame itself";

    engine->startCapturing();
    cv::Mat shown;
    for (int i = 0; i < 30; ++i)
        shown = step(scenes::flatFrame(kFrame, kLevel, kSigma, noise));
    ASSERT_EQ(shown.type(), CV_8UC4);
    ASSERT_EQ(shown.size(), kFrame);
    const Levels live = levelsOf(shown);
    EXPECT_NEAR(live.level, 118, 3) << "the stack, brightened";
    EXPECT_LT(live.noise, kSigma) << "the stack, not the last frame";

    const Image asked = engine->exposurePicture();
    ASSERT_FALSE(asked.isNull());
    cv::Mat shownBgr;
    cv::cvtColor(shown, shownBgr, cv::COLOR_BGRA2BGR);
    EXPECT_EQ(cv::norm(asked.pixels(), shownBgr, cv::NORM_INF), 0) << "the same picture";

    engine->resetCapturing();
    EXPECT_TRUE(engine->exposurePicture().isNull());
    EXPECT_EQ(cv::norm(step(idleFrame), idleFrame, cv::NORM_INF), 0) << "idle again";
    drainMainQueue();
    EXPECT_TRUE(delegate.photos.empty()) << "an abandoned stack delivers nothing";
}

// A textured still scene registers frame after frame: each one counts, and a file's frames
// (the fake camera is no live one) are timed by the default 30 frames per second.
TEST_F(StackEngineTest, FrameCountAndStackedSecondsAdvanceWithEachFrame)
{
    const cv::Mat scene = scenes::texturedScene(kFrame, 3);
    engine->setExposureKind(Kind::stack);
    engine->startCapturing();
    EXPECT_EQ(engine->frameCount(), 0);
    EXPECT_EQ(engine->stackSeconds(), 0.0);
    for (int i = 1; i <= 12; ++i) {
        step(scenes::shotOf(scene, kFrame, {}, 0.0, kSigma, noise));
        EXPECT_EQ(engine->frameCount(), i);
        EXPECT_NEAR(engine->stackSeconds(), i == 1 ? 0.0 : i / 30.0, 1e-9) << "frame " << i;
    }
    engine->stopCapturing();
    step(scenes::shotOf(scene, kFrame, {}, 0.0, kSigma, noise));
    EXPECT_EQ(engine->frameCount(), 0) << "the exposure ended";
    EXPECT_EQ(engine->stackSeconds(), 0.0);
    drainMainQueue();
    EXPECT_EQ(delegate.photos.size(), 1u);
}

// Exposures one after another, each of its own kind, on frames of one grey level 60: the trails
// start black and build up slowly (three frames at 1.5/30 reach about 6), the stack shows the
// scene brightened to mid-grey at once.
TEST_F(StackEngineTest, KindsSwitchBetweenExposuresAndNotDuringOne)
{
    struct Row {
        Kind kind;
        int shownChannels; // of the live picture
        double photoLevel;
    };
    const Row rows[] = {
        {Kind::trails, 3, 6},
        {Kind::stack, 4, 118},
        {Kind::trails, 3, 6},
        {Kind::stack, 4, 118},
    };
    const cv::Mat frame = solid(kFrame.width, kFrame.height, 60, 60, 60);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind == Kind::stack ? "stack" : "trails");
        engine->setExposureKind(row.kind);
        ASSERT_EQ(engine->exposureKind(), row.kind);
        engine->startCapturing();
        const Kind other = row.kind == Kind::stack ? Kind::trails : Kind::stack;
        {
            LogCapture log;
            engine->setExposureKind(other);
            EXPECT_EQ(engine->exposureKind(), row.kind) << "refused while the exposure runs";
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find("cannot change the exposure kind"), std::string::npos);
        }
        EXPECT_EQ(step(frame).channels(), row.shownChannels);
        step(frame);
        engine->stopCapturing();
        step(frame);
        drainMainQueue();
        const cv::Mat photo = decodeJpeg(delegate.photos.back());
        ASSERT_EQ(photo.size(), frame.size());
        EXPECT_NEAR(levelsOf(photo).level, row.photoLevel, 2);
    }
    EXPECT_EQ(delegate.photos.size(), std::size(rows));
}

TEST_F(StackEngineTest, SixteenBitCopyComesAfterThePhotographOnlyWhenAskedOfAStack)
{
    struct Row {
        const char *what;
        Kind kind;
        bool keep;
        DeviceOrientation orientation;
        bool copy;
    };
    const Row rows[] = {
        {"a stack, not asked", Kind::stack, false, DeviceOrientation::portrait, false},
        {"a stack, asked", Kind::stack, true, DeviceOrientation::portrait, true},
        {"a stack held sideways, asked", Kind::stack, true, DeviceOrientation::landscapeLeft, true},
        {"trails, asked: they never make one", Kind::trails, true, DeviceOrientation::portrait,
         false},
    };
    // A picture with a left-to-right ramp, so that a turn shows.
    cv::Mat frame(kFrame, CV_8UC4);
    for (int x = 0; x < frame.cols; ++x)
        frame.col(x).setTo(cv::Scalar(20 + x / 2, 40, 60, 255));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        delegate.photos.clear();
        delegate.photoCopies.clear();
        delegate.deepCopies.clear();
        engine->setExposureKind(row.kind);
        engine->setKeep16BitCopy(row.keep);
        engine->setDeviceOrientation(row.orientation);
        engine->startCapturing();
        for (int i = 0; i < 3; ++i)
            step(frame);
        engine->stopCapturing();
        step(frame);
        finishBackgroundWork();
        ASSERT_EQ(delegate.photos.size(), 1u);
        ASSERT_EQ(delegate.deepCopies.size(), row.copy ? 1u : 0u);
        if (!row.copy) {
            EXPECT_EQ(delegate.photoCopies[0], 0u) << "the photograph announces no copy";
            EXPECT_TRUE(std::filesystem::is_empty(NocterraController::getLocalLibraryPath()))
                << "no file was written";
            continue;
        }
        const RecordingDelegate::DeepCopy &copy = delegate.deepCopies[0];
        EXPECT_EQ(copy.photosBefore, 1u) << "the photograph comes first";
        EXPECT_NE(copy.number, 0u);
        EXPECT_EQ(copy.number, delegate.photoCopies[0]) << "named as its photograph announced";
        EXPECT_EQ(std::filesystem::path(copy.path).parent_path(),
                  std::filesystem::path(NocterraController::getLocalLibraryPath()));
        const cv::Mat deep = cv::imread(copy.path, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(deep.type(), CV_16UC3);
        const cv::Mat photo = decodeJpeg(delegate.photos[0]);
        ASSERT_EQ(deep.size(), photo.size()) << "turned as the photograph is";
        cv::Mat deepAs8Bit;
        deep.convertTo(deepAs8Bit, CV_8U, 1.0 / 257);
        EXPECT_LE(cv::norm(deepAs8Bit, photo, cv::NORM_INF), 3) << "the same picture";
        std::filesystem::remove(copy.path);
    }
}

// Two stacks ended before either copy is written: each copy comes under the number of its own
// photograph (the two pictures differ), so that the delegate can pair them in any order.
TEST_F(StackEngineTest, EachSixteenBitCopyIsNamedByItsOwnPhotograph)
{
    engine->setExposureKind(Kind::stack);
    engine->setKeep16BitCopy(true);
    // Ramps running left to right, then right to left.
    cv::Mat frames[2] = {cv::Mat(kFrame, CV_8UC4), cv::Mat(kFrame, CV_8UC4)};
    for (int x = 0; x < kFrame.width; ++x) {
        frames[0].col(x).setTo(cv::Scalar(20 + x / 2, 40, 60, 255));
        frames[1].col(kFrame.width - 1 - x).setTo(cv::Scalar(20 + x / 2, 40, 60, 255));
    }
    for (const cv::Mat &frame : frames) {
        engine->startCapturing();
        for (int i = 0; i < 3; ++i)
            step(frame);
        engine->stopCapturing();
        step(frame);
    }
    finishBackgroundWork();
    ASSERT_EQ(delegate.photos.size(), 2u);
    ASSERT_EQ(delegate.deepCopies.size(), 2u);
    EXPECT_NE(delegate.photoCopies[0], delegate.photoCopies[1]);
    for (const RecordingDelegate::DeepCopy &copy : delegate.deepCopies) {
        SCOPED_TRACE(copy.path);
        const auto photo =
            std::find(delegate.photoCopies.begin(), delegate.photoCopies.end(), copy.number);
        ASSERT_NE(photo, delegate.photoCopies.end()) << "no photograph has its number";
        const cv::Mat jpeg =
            decodeJpeg(delegate.photos[std::size_t(photo - delegate.photoCopies.begin())]);
        cv::Mat deep = cv::imread(copy.path, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(deep.type(), CV_16UC3);
        deep.convertTo(deep, CV_8U, 1.0 / 257);
        EXPECT_LE(cv::norm(deep, jpeg, cv::NORM_INF), 3) << "the copy of that photograph";
        std::filesystem::remove(copy.path);
    }
}

TEST_F(StackEngineTest, ExposureVideosAreRefusedInTheStackKind)
{
    struct Row {
        const char *what;
        bool configured; // through start()'s configuration rather than startVideoCapturing()
    };
    const Row rows[] = {{"asked directly", false}, {"asked in the configuration", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        LogCapture log;
        if (row.configured) {
            NocterraController::Configuration configuration;
            configuration.exposureKind = Kind::stack;
            configuration.recordingVideo = true;
            ASSERT_TRUE(engine->start(configuration));
            engine->stop();
        } else {
            engine->setExposureKind(Kind::stack);
            engine->startVideoCapturing();
        }
        EXPECT_EQ(engine->exposureKind(), Kind::stack);
        EXPECT_FALSE(engine->isVideoRecording());
        EXPECT_FALSE(engine->fileName().has_value());
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot start exposure video"), std::string::npos);
    }
    step(solid(8, 6, 60, 60, 60));
    EXPECT_TRUE(std::filesystem::is_empty(NocterraController::getLocalLibraryPath()))
        << "no video file was made";
}

// The whole path on the camera's own delivery thread: a stack configured up front runs from the
// first frame, and the end of the input delivers it with its 16-bit copy.
TEST_F(StackEngineTest, ConfiguredStackOfAFileIsDeliveredWhenTheInputEnds)
{
    NocterraController::Configuration configuration;
    configuration.exposureKind = Kind::stack;
    configuration.keep16BitCopy = true;
    configuration.capturing = true;
    configuration.batch = true;
    ASSERT_TRUE(engine->start(configuration));
    for (int i = 0; i < 20; ++i)
        camera->push(scenes::flatFrame(kFrame, kLevel, kSigma, noise));
    camera->pushEnd();
    ASSERT_TRUE(camera->waitIdle());
    ASSERT_TRUE(waitUntil([&] { return !delegate.deepCopies.empty(); }));
    ASSERT_EQ(delegate.photos.size(), 1u);
    const Levels photo = levelsOf(decodeJpeg(delegate.photos[0]));
    EXPECT_NEAR(photo.level, 118, 3);
    EXPECT_LT(photo.noise, kSigma);
    EXPECT_FALSE(engine->isRecording());

    // The photograph says what it is: when it was taken, how long its frames span.
    const PhotoFacts facts = readPhotoFacts(delegate.photos[0]);
    ASSERT_TRUE(facts.taken);
    EXPECT_GT(facts.taken->unixSeconds, 1'600'000'000) << "the exposure's start, not 1970";
    ASSERT_TRUE(facts.exposureSeconds);
    EXPECT_GT(*facts.exposureSeconds, 0.0);
    EXPECT_LT(*facts.exposureSeconds, 1.0) << "the span of 20 frames of a 30 fps file";
    ASSERT_TRUE(facts.description);
    EXPECT_EQ(facts.description->rfind("Low-light stack of ", 0), 0u) << *facts.description;
}
