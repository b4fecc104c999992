#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/frame_aligner.h"
#include "engine/frame_stacker.h"
#include "engine/night_stack.h"
#include "support/stack_scenes.h"

namespace {

constexpr int kLevel = 46;
constexpr double kSigma = 15.0;

// The mean level and the noise (standard deviation, the mean over the colours) of a 16-bit
// picture, in 8-bit levels.
struct Levels {
    double level = 0, noise = 0;
};

Levels levelsOf(const cv::Mat &picture16)
{
    cv::Mat levels;
    picture16.convertTo(levels, CV_64F, 1.0 / 257.0);
    cv::Scalar mean, deviation;
    cv::meanStdDev(levels, mean, deviation);
    return {(mean[0] + mean[1] + mean[2]) / 3.0,
            (deviation[0] + deviation[1] + deviation[2]) / 3.0};
}

// A stack of `frames` frames of the still flat scene: level 46, noise 15.
NightStack::Picture stackFlatScene(NightStack::Settings settings, int frames, unsigned seed)
{
    NightStack stack(std::move(settings));
    cv::RNG rng(seed);
    for (int i = 0; i < frames; ++i)
        stack.addFrame(scenes::flatFrame({320, 240}, kLevel, kSigma, rng), i / 30.0);
    return stack.picture(CV_16U, 1.0);
}

// The noise of one frame shrinks by the square root of the frame count, and the level stays the
// scene's, with either mean.
TEST(NightStackTest, StillSceneStacksToItsLevelWithTheNoiseOfTheMean)
{
    constexpr int kFrames = 150;
    for (const bool reject : {false, true}) {
        NightStack::Settings settings;
        settings.reject = reject;
        const NightStack::Picture picture = stackFlatScene(settings, kFrames, 11);
        ASSERT_EQ(picture.frames, kFrames);
        const Levels measured = levelsOf(picture.pixels);
        RecordProperty(reject ? "clipped_level" : "mean_level", std::to_string(measured.level));
        RecordProperty(reject ? "clipped_noise" : "mean_noise", std::to_string(measured.noise));
        EXPECT_NEAR(measured.level, kLevel, 1.0) << "reject " << reject;
        EXPECT_LE(measured.noise, 1.3 * kSigma / std::sqrt(double(kFrames))) << "reject " << reject;
        // Not simply flattened: some noise is left, as the mean of noisy frames has.
        EXPECT_GE(measured.noise, 0.7 * kSigma / std::sqrt(double(kFrames))) << "reject " << reject;
    }
}

// A still textured scene filmed hand-held, shaken by up to 24 pixels a frame (and turned, as a
// hand turns the camera too): with alignment its stack is nearly as sharp as the still stack;
// without, it blurs.
TEST(NightStackTest, ShakenStackAlignedIsNearlyAsSharpAsTheStillOne)
{
    constexpr int kFrames = 40;
    const cv::Size frameSize(480, 360);
    const cv::Mat scene = scenes::texturedScene({560, 440}, 5);
    for (const double mostDegrees : {0.0, 0.5}) {
        cv::RNG shake(6), noise(7), stillNoise(7);
        NightStack::Settings aligned;
        aligned.align = true;
        NightStack shaken(aligned), unaligned(NightStack::Settings{}),
            still(NightStack::Settings{});
        int largest = 0;
        for (int i = 0; i < kFrames; ++i) {
            const cv::Point2d shift =
                i == 0 ? cv::Point2d()
                       : cv::Point2d(shake.uniform(-24.0, 24.0), shake.uniform(-24.0, 24.0));
            const double radians =
                i == 0 ? 0.0 : shake.uniform(-mostDegrees, mostDegrees) * CV_PI / 180;
            largest =
                std::max(largest, int(std::ceil(std::max(std::abs(shift.x), std::abs(shift.y)) +
                                                std::abs(radians) * 300)));
            const cv::Mat frame = scenes::shotOf(scene, frameSize, shift, radians, kSigma, noise);
            EXPECT_TRUE(shaken.addFrame(frame, i / 30.0)) << "frame " << i;
            unaligned.addFrame(frame, i / 30.0);
            still.addFrame(scenes::shotOf(scene, frameSize, {}, 0.0, kSigma, stillNoise), i / 30.0);
        }
        EXPECT_EQ(shaken.frameCount(), kFrames);
        const NightStack::Picture picture = shaken.picture(CV_16U, 1.0);
        // The edge not every frame covers is cut, and no more than the shake needs.
        EXPECT_LT(picture.pixels.cols, frameSize.width);
        EXPECT_GE(picture.pixels.cols, frameSize.width - 2 * largest - 6);
        EXPECT_GE(picture.pixels.rows, frameSize.height - 2 * largest - 6);
        const cv::Rect area = picture.area;
        const double stillSharpness = scenes::sharpness(still.picture(CV_16U, 1.0).pixels(area));
        const double alignedSharpness = scenes::sharpness(picture.pixels);
        const double blurredSharpness =
            scenes::sharpness(unaligned.picture(CV_16U, 1.0).pixels(area));
        RecordProperty(mostDegrees == 0 ? "sharpness_ratio_shifted" : "sharpness_ratio_turned",
                       std::to_string(alignedSharpness / stillSharpness));
        EXPECT_GE(alignedSharpness, 0.8 * stillSharpness) << "turns up to " << mostDegrees;
        EXPECT_LT(blurredSharpness, 0.5 * stillSharpness) << "the scene shows the shake";
    }
}

// Registration finds the camera's shift (and turn, where it matters) to a fraction of a pixel.
TEST(FrameAlignerTest, RegistersShiftsAndTurnsOfATexturedScene)
{
    struct Row {
        const char *what;
        cv::Point2d shift;
        double degrees;
    };
    const std::vector<Row> rows = {
        {"a small shift", {1.3, -0.6}, 0},
        {"the largest shake", {-24.0, 23.5}, 0},
        {"a shift across whole pixels", {17.0, 9.0}, 0},
        {"a turn that moves the corners by 2 pixels", {5.2, -3.1}, 0.38},
    };
    const cv::Mat scene = scenes::texturedScene({760, 560}, 9);
    const cv::Size frameSize(640, 480);
    for (const Row &row : rows) {
        cv::RNG noise(10);
        FrameAligner aligner;
        aligner.registerFrame(scenes::shotOf(scene, frameSize, {}, 0.0, kSigma, noise));
        const double radians = row.degrees * CV_PI / 180.0;
        const FrameAligner::Registration found = aligner.registerFrame(
            scenes::shotOf(scene, frameSize, row.shift, radians, kSigma, noise));
        ASSERT_TRUE(found.registered) << row.what;
        EXPECT_NEAR(found.shift.x, row.shift.x, 0.25) << row.what;
        EXPECT_NEAR(found.shift.y, row.shift.y, 0.25) << row.what;
        EXPECT_NEAR(found.radians, radians, 0.0015) << row.what;
    }
}

// Regression: in a dark scene whose detail lies in its middle, a bright light moving through
// one of the patches that refine the shift pulled the registration along with the light.
TEST(FrameAlignerTest, ALightMovingThroughAPatchDoesNotPullTheShift)
{
    const cv::Mat scene = scenes::texturedScene({760, 560}, 9);
    const cv::Size frameSize(640, 480);
    cv::RNG noise(15);
    // The scene's detail in the middle only, the rest dark ground with noise.
    const auto shot = [&](cv::Point2d shift, cv::Point2d light) {
        cv::Mat frame = scenes::flatFrame(frameSize, 20, kSigma, noise);
        const cv::Rect middle(230, 170, 180, 140);
        scenes::shotOf(scene, frameSize, shift, 0.0, kSigma, noise)(middle).copyTo(frame(middle));
        scenes::drawLight(frame, light, 30, 255);
        return frame;
    };
    FrameAligner aligner;
    aligner.registerFrame(shot({}, {150, 110}));
    for (const cv::Point2d light : {cv::Point2d(170, 125), cv::Point2d(135, 95)}) {
        const FrameAligner::Registration found = aligner.registerFrame(shot({2.3, -1.1}, light));
        ASSERT_TRUE(found.registered);
        EXPECT_NEAR(found.shift.x, 2.3, 0.5) << light;
        EXPECT_NEAR(found.shift.y, -1.1, 0.5) << light;
    }
}

// Moving a frame: a shift by whole pixels copies it exactly; split between threads, any shift
// gives the bytes of one pass.
TEST(FrameAlignerTest, WarpMovesByWholePixelsExactlyAndAlikeOnAnyNumberOfThreads)
{
    const cv::Mat scene = scenes::texturedScene({400, 300}, 13);
    cv::RNG noise(14);
    const cv::Mat frame = scenes::shotOf(scene, {320, 240}, {}, 0.0, kSigma, noise);
    for (const cv::Point2d shift : {cv::Point2d(17, -9), cv::Point2d(-3.25, 6.5)}) {
        FrameAligner::Registration moved;
        moved.registered = true;
        moved.shift = shift;
        moved.toFrame = cv::Matx23d(1, 0, shift.x, 0, 1, shift.y);
        cv::Mat one, three;
        FrameAligner(1).warp(frame, moved, one);
        FrameAligner(3).warp(frame, moved, three);
        EXPECT_EQ(cv::norm(one, three, cv::NORM_INF), 0.0) << shift;
        if (shift.x == std::floor(shift.x)) {
            const cv::Rect inside(30, 30, 260, 180);
            EXPECT_EQ(cv::norm(one(inside), frame(inside + cv::Point(shift)), cv::NORM_INF), 0.0);
        }
    }
}

// A frame of another scene (the camera pointed away) does not register and is
// left out; the stack goes on with the frames that do.
TEST(NightStackTest, FramesThatDoNotRegisterAreRefused)
{
    const cv::Mat scene = scenes::texturedScene({560, 440}, 5);
    const cv::Mat elsewhere = scenes::texturedScene({560, 440}, 99);
    cv::RNG noise(3);
    NightStack::Settings settings;
    settings.align = true;
    NightStack stack(settings);
    for (int i = 0; i < 12; ++i) {
        const cv::Point2d shift(i % 5 - 2.0, 2.0 - i % 3);
        const bool away = i % 4 == 3;
        const cv::Mat frame =
            scenes::shotOf(away ? elsewhere : scene, {480, 360}, shift, 0.0, kSigma, noise);
        EXPECT_EQ(stack.addFrame(frame, i / 30.0), !away) << "frame " << i;
    }
    EXPECT_EQ(stack.refusedCount(), 3);
    EXPECT_EQ(stack.frameCount(), 9);
}

// A dark scene whose only detail is a light crossing it (a ball, a car's lamp): registering on
// the light followed it across the picture and cut the stack down to the little every frame
// covered. Frames beyond a hand's shake are refused; the picture keeps nearly its whole size.
TEST(NightStackTest, ALightCrossingADarkSceneDoesNotCutThePictureDown)
{
    NightStack::Settings settings;
    settings.align = true;
    NightStack stack(settings);
    const cv::Size size(480, 360);
    for (int i = 0; i < 40; ++i) {
        cv::Mat frame(size, CV_8UC4, cv::Scalar(8, 8, 8, 255));
        cv::circle(frame, cv::Point(60 + 9 * i, 180), 20, cv::Scalar(255, 255, 255, 255),
                   cv::FILLED);
        stack.addFrame(frame, i / 30.0);
    }
    const NightStack::Picture picture = stack.picture(CV_8U);
    EXPECT_GE(picture.pixels.cols, size.width - 2 * 48);
    EXPECT_GE(picture.pixels.rows, size.height - 2 * 48);
    EXPECT_GE(stack.frameCount(), 10);
}

// A scene without detail to register against (flat, only noise) is still stacked: alignment
// gives up after a few refused frames and takes the frames as they come.
TEST(NightStackTest, AlignmentGivesUpOnASceneWithoutDetail)
{
    NightStack::Settings settings;
    settings.align = true;
    NightStack stack(settings);
    cv::RNG rng(4);
    for (int i = 0; i < 30; ++i)
        stack.addFrame(scenes::flatFrame({320, 240}, kLevel, kSigma, rng), i / 30.0);
    EXPECT_GE(stack.frameCount(), 24);
    const NightStack::Picture picture = stack.picture(CV_16U, 1.0);
    EXPECT_EQ(picture.pixels.size(), cv::Size(320, 240));
    EXPECT_NEAR(levelsOf(picture.pixels).level, kLevel, 1.0);
}

// A light crossing the still scene leaves a trail in the plain mean and none in the
// sigma-clipped one, also where it stood in the first frame.
TEST(NightStackTest, APassingLightVanishesWithRejection)
{
    constexpr int kFrames = 60;
    cv::Mat path(240, 320, CV_8UC1, cv::Scalar(0));
    const auto lightAt = [](int i) {
        return cv::Point2d(20 + 2.0 * i, 40 + 1.2 * i);
    };
    for (int i = 0; i < kFrames; ++i)
        cv::circle(path, lightAt(i), 7, cv::Scalar(255), cv::FILLED);
    cv::Mat away;
    cv::dilate(path, away, cv::Mat::ones(9, 9, CV_8U));
    cv::bitwise_not(away, away);
    double trail[2] = {};
    for (const bool reject : {false, true}) {
        NightStack::Settings settings;
        settings.reject = reject;
        NightStack stack(settings);
        cv::RNG rng(12);
        for (int i = 0; i < kFrames; ++i) {
            cv::Mat frame = scenes::flatFrame({320, 240}, kLevel, kSigma, rng);
            scenes::drawLight(frame, lightAt(i), 6, 255);
            stack.addFrame(frame, i / 30.0);
        }
        cv::Mat grey;
        cv::cvtColor(stack.picture(CV_8U, 1.0).pixels, grey, cv::COLOR_BGR2GRAY);
        trail[reject] = cv::mean(grey, path)[0] - cv::mean(grey, away)[0];
        if (reject) {
            double highest = 0;
            cv::minMaxLoc(grey, nullptr, &highest, nullptr, nullptr, path);
            EXPECT_LT(highest, kLevel + 8) << "no pixel of the path stands out";
        }
    }
    RecordProperty("trail_mean", std::to_string(trail[0]));
    RecordProperty("trail_clipped", std::to_string(trail[1]));
    EXPECT_GT(trail[0], 8.0) << "the scene shows the fault: the plain mean smears the light";
    EXPECT_LT(std::abs(trail[1]), 1.0);
}

// Hot pixels, lit in most frames, are gone from the stack; without the repair they stay.
TEST(NightStackTest, HotPixelsAreRepaired)
{
    std::vector<cv::Point> hot;
    cv::RNG where(21);
    while (hot.size() < 60) { // apart from each other, as a sensor's few hot pixels are
        const cv::Point p(where.uniform(1, 319), where.uniform(1, 239));
        if (std::none_of(hot.begin(), hot.end(), [&](const cv::Point &q) {
                return std::abs(p.x - q.x) < 3 && std::abs(p.y - q.y) < 3;
            }))
            hot.push_back(p);
    }
    double worst[2] = {};
    for (const bool repair : {false, true}) {
        NightStack::Settings settings;
        settings.repairHotPixels = repair;
        NightStack stack(settings);
        cv::RNG rng(22), flicker(23);
        for (int i = 0; i < 40; ++i) {
            cv::Mat frame = scenes::flatFrame({320, 240}, kLevel, kSigma, rng);
            std::vector<cv::Point> lit;
            for (const cv::Point &p : hot) {
                if (flicker.uniform(0, 10) != 0) // lit in nine frames of ten
                    lit.push_back(p);
            }
            scenes::burnHotPixels(frame, lit, 230);
            stack.addFrame(frame, i / 30.0);
        }
        const cv::Mat picture = stack.picture(CV_8U, 1.0).pixels;
        for (const cv::Point &p : hot) {
            const cv::Vec3b pixel = picture.at<cv::Vec3b>(p);
            for (int c = 0; c < 3; ++c)
                worst[repair] = std::max(worst[repair], std::abs(double(pixel[c]) - kLevel));
        }
    }
    EXPECT_GT(worst[0], 100.0) << "the scene shows the fault";
    EXPECT_LT(worst[1], 12.0);
}

// The dark frame's pattern (the sensor's own glow, its hot pixels) is taken off every frame.
TEST(NightStackTest, TheDarkFrameIsSubtracted)
{
    cv::Mat dark(240, 320, CV_8UC3);
    cv::RNG pattern(31);
    pattern.fill(dark, cv::RNG::UNIFORM, 0, 30);
    cv::Mat darkBgra; // as a camera gives it, alpha 255
    cv::cvtColor(dark, darkBgra, cv::COLOR_BGR2BGRA);
    cv::Mat darkColours = darkBgra.clone(); // what the sensor adds: alpha 0
    cv::insertChannel(cv::Mat(dark.size(), CV_8UC1, cv::Scalar(0)), darkColours, 3);

    struct Row {
        const char *what;
        cv::Mat dark;
        bool withPattern;
        bool used;
    };
    const std::vector<Row> rows = {
        {"frames with the pattern, its dark frame given", dark, true, true},
        {"the same dark frame as B, G, R, A", darkBgra, true, true},
        {"a dark frame of another size is not used", cv::Mat(120, 160, CV_8UC3, cv::Scalar(9)),
         false, false},
    };
    for (const Row &row : rows) {
        NightStack::Settings settings;
        settings.dark = row.dark;
        settings.repairHotPixels = false;
        NightStack stack(settings);
        cv::RNG rng(32);
        for (int i = 0; i < 30; ++i) {
            cv::Mat frame = scenes::flatFrame({320, 240}, kLevel, 4.0, rng);
            if (row.withPattern)
                cv::add(frame, darkColours, frame);
            stack.addFrame(frame, i / 30.0);
        }
        EXPECT_EQ(stack.darkFrameUsed(), row.used) << row.what;
        const cv::Mat picture = stack.picture(CV_16U, 1.0).pixels;
        const Levels measured = levelsOf(picture);
        EXPECT_NEAR(measured.level, kLevel, 0.5) << row.what;
        EXPECT_LT(measured.noise, 1.5) << row.what << ": no pattern is left";
    }
}

// What a live view asks of a running stack: frames, time, a preview that fits, all from another
// thread than the one the frames come on.
TEST(NightStackTest, CountsTimeAndPreviewOfAStackInProgress)
{
    NightStack stack(NightStack::Settings{});
    EXPECT_TRUE(stack.preview({100, 100}).empty());
    EXPECT_EQ(stack.picture(CV_8U).frames, 0);
    cv::RNG rng(41);
    for (int i = 0; i < 10; ++i)
        stack.addFrame(scenes::flatFrame({320, 240}, 30, 5.0, rng), 100.0 + i / 30.0);
    EXPECT_EQ(stack.frameCount(), 10);
    EXPECT_NEAR(stack.totalSeconds(), 10 / 30.0, 1e-9);
    const cv::Mat preview = stack.preview({160, 160});
    EXPECT_EQ(preview.type(), CV_8UC4);
    EXPECT_EQ(preview.size(), cv::Size(160, 120));
    // Brightened: level 30 to mid-grey.
    EXPECT_NEAR(cv::mean(preview)[1], 118, 3);
    const NightStack::Picture picture = stack.picture(CV_8U);
    EXPECT_NEAR(picture.gain, 118.0 / 30.0, 0.1);
    EXPECT_NEAR(picture.seconds, 10 / 30.0, 1e-9);
    EXPECT_FALSE(stack.addFrame(cv::Mat(240, 320, CV_8UC3), 1.0)) << "no B, G, R, A frame";
    EXPECT_EQ(stack.frameCount(), 10);
}

// A live view asks for previews while the camera's thread adds frames: each preview is a whole
// picture of the stack at some frame, and the count ends right.
TEST(NightStackTest, PreviewsWhileFramesArriveOnAnotherThread)
{
    NightStack::Settings settings;
    settings.reject = true;
    NightStack stack(settings);
    std::thread camera([&] {
        cv::RNG rng(51);
        for (int i = 0; i < 60; ++i)
            stack.addFrame(scenes::flatFrame({320, 240}, 30, 5.0, rng), i / 30.0);
    });
    int previews = 0;
    while (stack.frameCount() < 60) {
        const cv::Mat preview = stack.preview({160, 120});
        if (!preview.empty()) {
            ASSERT_EQ(preview.size(), cv::Size(160, 120));
            EXPECT_NEAR(cv::mean(preview)[1], 118, 6);
            ++previews;
        }
    }
    camera.join();
    EXPECT_GT(previews, 0);
    EXPECT_EQ(stack.frameCount(), 60);
}

// Frames of another size (the camera was switched) start the stack again from the first of them.
TEST(NightStackTest, AFrameOfAnotherSizeStartsTheStackAgain)
{
    NightStack::Settings settings;
    settings.align = true;
    NightStack stack(settings);
    cv::RNG rng(61);
    for (int i = 0; i < 5; ++i)
        stack.addFrame(scenes::flatFrame({320, 240}, 30, 5.0, rng), i / 30.0);
    const cv::Mat scene = scenes::texturedScene({200, 150}, 62);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(stack.addFrame(scenes::shotOf(scene, {160, 120}, {i * 1.5, 0}, 0, 5.0, rng),
                                   1.0 + i / 30.0));
    EXPECT_EQ(stack.frameCount(), 3);
    EXPECT_NEAR(stack.totalSeconds(), 3 / 30.0, 1e-9);
    const NightStack::Picture picture = stack.picture(CV_8U, 1.0);
    EXPECT_LE(picture.pixels.cols, 160);
    EXPECT_GE(picture.pixels.cols, 155); // cut by the 3-pixel shift, not by the first frames
}

// The gain brings a dim picture to a full exposure, held back by its brightest part, and never
// darkens.
TEST(FrameStackerTest, GainIsChosenFromThePicture)
{
    struct Row {
        const char *what;
        int ground; // the level of most of the picture
        int lights; // the level of a few bright places
        cv::Rect lit;
        double gain;
    };
    // The frame is 400 x 400 and the gain looks at every fourth pixel across and down: 8 rows
    // are 2 % of what it sees, 4 rows of 100 pixels a quarter of a percent.
    const std::vector<Row> rows = {
        {"a dim, even scene: mean to mid-grey", 46, 0, {}, 118.0 / 46.0},
        {"a dim scene with bright lights on 2 %: the lights are kept",
         20,
         200,
         {0, 0, 400, 8},
         250.0 / 200.0},
        {"lights on a quarter of a percent are let clip",
         20,
         250,
         {0, 0, 100, 4},
         118.0 / (20 * 0.9975 + 250 * 0.0025)},
        {"a bright scene is not darkened", 160, 0, {}, 1.0},
        {"a black scene gets the most gain", 0, 0, {}, 8.0},
    };
    for (const Row &row : rows) {
        cv::Mat frame(400, 400, CV_8UC4, cv::Scalar(row.ground, row.ground, row.ground, 255));
        frame(row.lit).setTo(cv::Scalar(row.lights, row.lights, row.lights, 255));
        FrameStacker stacker;
        stacker.add(frame);
        EXPECT_NEAR(stacker.chooseGain(cv::Rect(0, 0, 400, 400)), row.gain, 0.05) << row.what;
    }
}

} // namespace
