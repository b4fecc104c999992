#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "capture/synthetic_night_scene.h"
#include "support/event_loop.h"
#include "synthetic/night_scene_renderer.h"

TEST(SyntheticNightScene, DeliversTheScenesFramesForItsCameraAndSize)
{
    // The first frame delivered is always frame 0: the street for the back camera, the room
    // for the front one, flipped when mirrored.
    using Position = CameraSource::Position;
    using Kind = NightSceneRenderer::Kind;
    struct Case {
        Position position;
        bool mirrored;
        Kind kind;
    };
    const cv::Size size(320, 180);
    for (const Case &c :
         {Case{Position::Back, false, Kind::Street}, Case{Position::Front, false, Kind::Room},
          Case{Position::Front, true, Kind::Room}}) {
        SCOPED_TRACE(testing::Message()
                     << "position " << int(c.position) << " mirrored " << c.mirrored);
        SyntheticNightScene source(5);
        EXPECT_TRUE(source.isLive());
        CameraSource::Settings settings;
        settings.position = c.position;
        settings.frameSize = size;
        settings.mirrored = c.mirrored;
        std::mutex mutex;
        cv::Mat first;
        std::atomic<int> frames{0};
        ASSERT_TRUE(source.start(settings, [&](cv::Mat &frame) {
            std::lock_guard lock(mutex);
            if (first.empty())
                frame.copyTo(first);
            ++frames;
        }));
        ASSERT_TRUE(waitUntil([&] { return frames >= 3; }));
        source.stop();

        NightSceneRenderer renderer(c.kind, 5);
        cv::Mat expected;
        renderer.render(0, size, expected);
        if (c.mirrored)
            cv::flip(expected, expected, 1);
        std::lock_guard lock(mutex);
        ASSERT_EQ(first.size(), size);
        ASSERT_EQ(first.type(), CV_8UC4);
        EXPECT_EQ(cv::norm(first, expected, cv::NORM_INF), 0.0);
    }
}

TEST(SyntheticNightScene, TheTorchSwitchedOnWhileFilmingLightsTheFramesThatFollow)
{
    // The capture controls change the exposure while frames are delivered: the change reaches
    // the frames without restarting the camera. The torch lights the bridge's parapet in the
    // lowest fifth of the street.
    const cv::Size size(320, 180);
    const cv::Rect lowestFifth(0, size.height * 4 / 5, size.width, size.height / 5);
    SyntheticNightScene source(5);
    CameraSource::Settings settings;
    settings.position = CameraSource::Position::Back;
    settings.frameSize = size;
    std::mutex mutex;
    cv::Mat latest; // guarded by mutex
    std::atomic<int> frames{0};
    ASSERT_TRUE(source.start(settings, [&](cv::Mat &frame) {
        std::lock_guard lock(mutex);
        frame.copyTo(latest);
        ++frames;
    }));
    const auto foreground = [&] {
        std::lock_guard lock(mutex);
        cv::Mat grey;
        cv::cvtColor(latest(lowestFifth), grey, cv::COLOR_BGRA2GRAY);
        return cv::mean(grey)[0];
    };
    ASSERT_TRUE(waitUntil([&] { return frames >= 2; }));
    const double off = foreground();
    source.setExposure({1.0, true});
    const int before = frames;
    ASSERT_TRUE(waitUntil([&] { return frames >= before + 3; }));
    const double on = foreground();
    source.stop();
    EXPECT_GT(on, off + 10.0);
}

TEST(SyntheticNightScene, StopDoesNotWaitForTheFirstFrameBeingPainted)
{
    // Regression: stopping the camera within a second of its start (a mode switch right after
    // the night-vision camera was made) waited on the interface's thread until the first
    // 3840 x 2160 frame was painted. Here the painting is held until the test lets it run: the
    // stop returns without it and no frame is delivered; a restart takes the same painting.
    std::mutex mutex;
    std::vector<std::function<void()>> held; // guarded by mutex
    SyntheticNightScene source(5, [&](std::function<void()> job) {
        std::lock_guard lock(mutex);
        held.push_back(std::move(job));
    });
    const auto heldJobs = [&] {
        std::lock_guard lock(mutex);
        return held.size();
    };
    CameraSource::Settings settings;
    settings.frameSize = {320, 180};
    std::atomic<int> frames{0};
    const auto count = [&](cv::Mat &) { ++frames; };
    ASSERT_TRUE(source.start(settings, count));
    ASSERT_TRUE(waitUntil([&] { return heldJobs() == 1; }));
    source.stop();
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(frames, 0);

    ASSERT_TRUE(source.start(settings, count));
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(mutex);
        jobs.swap(held);
    }
    for (auto &job : jobs)
        job();
    ASSERT_TRUE(waitUntil([&] { return frames >= 1; }));
    source.stop();
    EXPECT_EQ(heldJobs(), 0u);
}
