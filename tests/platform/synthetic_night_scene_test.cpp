/*
 * Starts the synthetic camera, keeps the first frame it delivers and compares it with the same
 * frame drawn directly by NightSceneRenderer. The comparison works only because camera and
 * renderer are given the same seed, 5, and the same size.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <atomic>
#include <mutex>

#include "platform/night_scene_renderer.h"
#include "platform/synthetic_night_scene.h"
#include "support/event_loop.h"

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
        // Guards first, while the counter is atomic, so frames may be delivered on another thread
        // than the one that waits.
        std::mutex mutex;
        cv::Mat first;
        std::atomic<int> frames{0};
        ASSERT_TRUE(source.start(settings, [&](cv::Mat &frame) {
            std::lock_guard lock(mutex);
            // Later frames are only counted; copying the pixels keeps frame 0 independent of the
            // buffer the source passes in.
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
        // The largest difference over all channels must be zero, so the two pictures match
        // exactly.
        EXPECT_EQ(cv::norm(first, expected, cv::NORM_INF), 0.0);
    }
}
