/*
 * Checks that the controls of the synthetic capture device show up in the pixels the scene
 * renders. Device and frames share the fixture's one scene: a test sets exposure or torch on the
 * device, then frame() starts the scene, keeps one picture and stops it again. A setting therefore
 * has to outlast these starts and stops. Brightness and noise are compared between such pictures.
 */
#include "capture/synthetic_capture_device.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "capture/synthetic_night_scene.h"

namespace {

// Renders frames of the synthetic scene through its capture controls.
class SyntheticSceneTest : public ::testing::Test {
protected:
    // The first frame of the scene at `position`, in grey.
    cv::Mat frame(CameraSource::Position position = CameraSource::Position::Back)
    {
        // Guards the picture between the callback and the waiting loop below, as the frames may
        // arrive on another thread.
        std::mutex mutex;
        cv::Mat taken;
        CameraSource::Settings settings;
        settings.position = position;
        settings.frameSize = {320, 180};
        EXPECT_TRUE(scene.start(settings, [&](cv::Mat &bgra) {
            std::lock_guard lock(mutex);
            // Keeps the first frame only; later ones may still arrive before the scene stops.
            if (taken.empty())
                cv::cvtColor(bgra, taken, cv::COLOR_BGRA2GRAY);
        }));
        for (;;) {
            {
                // This lock ends with its block, before the sleep, so the callback can store its
                // frame meanwhile.
                std::lock_guard lock(mutex);
                if (!taken.empty())
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Has to come before the return, because the callback refers to this function's local
        // variables.
        scene.stop();
        return taken;
    }

    // Mean brightness, and the noise: the spread of the difference to a blurred copy.
    static double mean(const cv::Mat &grey) { return cv::mean(grey)[0]; }
    static double noise(const cv::Mat &grey)
    {
        cv::Mat smooth, difference;
        // A 3 x 3 median removes lone bright or dark pixels but largely keeps edges, so what
        // differs is mostly grain.
        cv::medianBlur(grey, smooth, 3);
        cv::absdiff(grey, smooth, difference);
        return cv::mean(difference)[0];
    }

    // GoogleTest makes a new fixture for each test, so settings do not carry over from one test to
    // another.
    SyntheticNightScene scene{7};
};

} // namespace

TEST_F(SyntheticSceneTest, IsTheSceneOwnDevice)
{
    const std::unique_ptr<CaptureDevice> device = scene.makeCaptureDevice("/nonexistent");
    ASSERT_NE(dynamic_cast<SyntheticCaptureDevice *>(device.get()), nullptr);
    EXPECT_TRUE(device->hasTorch()) << "without any LED";
    EXPECT_TRUE(scene.filmsAnyShape());
    EXPECT_TRUE(device->supportsFrameSize({1920, 1080}));
    EXPECT_FALSE(device->supportsFrameSize({3840, 2160})) << "films up to 1080p, as webcams do";
}

TEST_F(SyntheticSceneTest, HigherIsoAndLongerExposureBrightenAndAddNoise)
{
    SyntheticCaptureDevice device(scene);
    const cv::Mat automatic = frame();
    ASSERT_TRUE(device.setCustomExposure(800.0f, RationalTime::make(1, 30)));
    // The summed difference divided by the pixel count is the mean change per pixel; up to one
    // grey level passes as the same picture.
    EXPECT_LE(cv::norm(frame(), automatic, cv::NORM_L1) / automatic.total(), 1.0)
        << "ISO 800 at 1/30 s is the automatic exposure";
    ASSERT_TRUE(device.setCustomExposure(3200.0f, RationalTime::make(1, 30)));
    const cv::Mat sensitive = frame();
    // Same ISO, but 3.75 times the exposure time, so the further gain comes from the time alone.
    ASSERT_TRUE(device.setCustomExposure(3200.0f, RationalTime::make(1, 8)));
    const cv::Mat longer = frame();
    EXPECT_GT(mean(sensitive), mean(automatic) + 5.0);
    EXPECT_GT(mean(longer), mean(sensitive) + 5.0);
    EXPECT_GT(noise(sensitive), noise(automatic));
    EXPECT_FALSE(device.exposure().automatic);
    EXPECT_FALSE(device.setCustomExposure(6400.0f, RationalTime::make(1, 30))) << "above the range";
    ASSERT_TRUE(device.setAutomaticExposure());
    EXPECT_LE(cv::norm(frame(), automatic, cv::NORM_L1) / automatic.total(), 1.0);
}

TEST_F(SyntheticSceneTest, TorchLightsTheForeground)
{
    SyntheticCaptureDevice device(scene);
    // The room the front camera sees is near enough for a phone's torch to light.
    const auto front = CameraSource::Position::Front;
    const cv::Mat dark = frame(front);
    std::string error;
    // The configuration lock is held from before the torch goes on until after it is off.
    ASSERT_TRUE(device.lockForConfiguration(error));
    ASSERT_TRUE(device.setTorchModeOnWithLevel(1.0f, error)) << error;
    EXPECT_EQ(device.torchMode(), CaptureDevice::TorchMode::On);
    const cv::Mat lit = frame(front);
    // The lower half of the 320 x 180 picture, rows 90 to 179.
    const cv::Rect foreground(0, 180 / 2, 320, 180 / 2);
    EXPECT_GT(mean(lit(foreground)), mean(dark(foreground)) + 5.0);
    device.setTorchModeOff();
    device.unlockForConfiguration();
    EXPECT_EQ(device.torchMode(), CaptureDevice::TorchMode::Off);
}

TEST_F(SyntheticSceneTest, FrontCameraShowsAnotherScene)
{
    const cv::Mat back = frame(CameraSource::Position::Back);
    const cv::Mat front = frame(CameraSource::Position::Front);
    // Ten grey levels per pixel on average is well beyond the one level allowed for equal
    // pictures.
    EXPECT_GT(cv::norm(back, front, cv::NORM_L1) / back.total(), 10.0);
}
