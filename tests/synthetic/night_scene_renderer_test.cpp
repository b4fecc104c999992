#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "synthetic/night_scene_renderer.h"

namespace {

using Kind = NightSceneRenderer::Kind;

// Small frames keep the still painting quick; the scenes scale with the frame size.
const cv::Size kSmall(320, 180);

cv::Mat render(Kind kind, std::uint64_t seed, std::int64_t index, cv::Size size = kSmall,
               NightSceneRenderer::Exposure exposure = {})
{
    NightSceneRenderer renderer(kind, seed);
    renderer.setExposure(exposure);
    cv::Mat frame;
    renderer.render(index, size, frame);
    return frame;
}

bool identical(const cv::Mat &a, const cv::Mat &b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

cv::Mat luminance(const cv::Mat &bgra)
{
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    return grey;
}

// An executor that keeps the jobs given to it until the test runs them: a painting that has
// not finished for as long as the test likes.
class HeldJobs {
public:
    NightSceneRenderer::Executor executor()
    {
        return [this](std::function<void()> job) {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            given_.notify_all();
        };
    }
    void waitForJob()
    {
        std::unique_lock lock(mutex_);
        given_.wait(lock, [&] { return !jobs_.empty(); });
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }
    void runAll()
    {
        std::vector<std::function<void()>> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(jobs_);
        }
        for (auto &job : jobs)
            job();
    }

private:
    std::mutex mutex_; // guards jobs_
    std::condition_variable given_;
    std::vector<std::function<void()>> jobs_;
};

} // namespace

TEST(NightSceneRenderer, AFrameDependsOnlyOnSeedKindSizeAndIndex)
{
    for (Kind kind : {Kind::Street, Kind::Room}) {
        SCOPED_TRACE(kind == Kind::Street ? "street" : "room");
        // One renderer walks through earlier frames first, the other jumps straight to frame 90.
        NightSceneRenderer walked(kind, 7);
        cv::Mat frame;
        for (std::int64_t i = 0; i < 5; ++i)
            walked.render(i, kSmall, frame);
        walked.render(90, kSmall, frame);
        EXPECT_TRUE(identical(frame, render(kind, 7, 90)));
    }
}

TEST(NightSceneRenderer, SeedCameraAndTimeEachChangeTheFrame)
{
    const cv::Mat reference = render(Kind::Street, 7, 90);
    struct Case {
        const char *what;
        cv::Mat frame;
    };
    const Case cases[] = {
        {"another seed", render(Kind::Street, 8, 90)},
        {"the front camera's room", render(Kind::Room, 7, 90)},
        {"a second later", render(Kind::Street, 7, 120)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // More than noise: a clear share of the pixels differs by more than a few levels.
        cv::Mat difference;
        cv::absdiff(luminance(reference), luminance(c.frame), difference);
        EXPECT_GT(cv::countNonZero(difference > 24), 40);
    }
}

TEST(NightSceneRenderer, RendersOpaqueBgraFramesOfEveryAskedSize)
{
    const cv::Size sizes[] = {{640, 360}, {321, 179}, {480, 360}, {180, 320}, {16, 9}};
    for (const cv::Size &size : sizes) {
        for (Kind kind : {Kind::Street, Kind::Room}) {
            SCOPED_TRACE(cv::format("%dx%d %s", size.width, size.height,
                                    kind == Kind::Street ? "street" : "room"));
            const cv::Mat frame = render(kind, 3, 45, size);
            EXPECT_EQ(frame.type(), CV_8UC4);
            EXPECT_EQ(frame.size(), size);
            cv::Mat alpha;
            cv::extractChannel(frame, alpha, 3);
            EXPECT_EQ(cv::countNonZero(alpha != 255), 0);
        }
    }
}

TEST(NightSceneRenderer, LooksLikeNightMostlyDarkWithBrightLights)
{
    for (Kind kind : {Kind::Street, Kind::Room}) {
        SCOPED_TRACE(kind == Kind::Street ? "street" : "room");
        const cv::Mat grey = luminance(render(kind, 1, 200, {640, 360}));
        const double pixels = static_cast<double>(grey.total());
        EXPECT_LT(cv::mean(grey)[0], 70.0);
        EXPECT_GT(cv::countNonZero(grey < 50) / pixels, 0.5); // mostly dark
        EXPECT_GT(cv::countNonZero(grey > 240), 40);          // but with lights
        // Not flat: noise and detail everywhere, no large blank areas.
        cv::Scalar mean, deviation;
        cv::meanStdDev(grey, mean, deviation);
        EXPECT_GT(deviation[0], 10.0);
    }
}

TEST(NightSceneRenderer, MoreGainBrightensAndTheTorchLightsTheForeground)
{
    const cv::Mat base = luminance(render(Kind::Room, 1, 30));
    const cv::Mat brighter = luminance(render(Kind::Room, 1, 30, kSmall, {4.0, false}));
    const cv::Mat torch = luminance(render(Kind::Room, 1, 30, kSmall, {1.0, true}));
    EXPECT_GT(cv::mean(brighter)[0], 1.5 * cv::mean(base)[0]);
    // The coffee table in the middle of the lower half is close to the camera.
    const cv::Rect foreground(kSmall.width / 3, kSmall.height * 3 / 4, kSmall.width / 3,
                              kSmall.height / 4);
    EXPECT_GT(cv::mean(torch(foreground))[0], cv::mean(base(foreground))[0] + 10.0);
}

TEST(NightSceneRenderer, AnExposureChangeGivesTheFrameOfARendererMadeForThatExposure)
{
    // A renderer keeps the painted scene across exposure changes and only tone-maps it again:
    // what it then renders must be what a renderer made for the last exposure renders.
    using Exposure = NightSceneRenderer::Exposure;
    struct Case {
        const char *what;
        std::vector<Exposure> before; // exposures of frames 0, 1, ... before the last one
        Exposure last;
    };
    const Case cases[] = {
        {"more gain after the torch went on", {{1.0, false}, {1.0, true}}, {4.0, true}},
        {"the torch off again at another gain", {{1.0, true}, {2.5, true}}, {2.5, false}},
        {"back to the first exposure", {{1.0, false}, {3.0, true}, {0.5, false}}, {1.0, false}},
    };
    for (Kind kind : {Kind::Street, Kind::Room}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (kind == Kind::Street ? "street: " : "room: ") << c.what);
            NightSceneRenderer renderer(kind, 4);
            cv::Mat frame;
            std::int64_t index = 0;
            for (const Exposure &exposure : c.before) {
                renderer.setExposure(exposure);
                renderer.render(index++, kSmall, frame);
            }
            renderer.setExposure(c.last);
            renderer.render(index, kSmall, frame);
            EXPECT_TRUE(identical(frame, render(kind, 4, index, kSmall, c.last)));
        }
    }
}

TEST(NightSceneRenderer, TheTorchLightsTheForegroundOfBothScenes)
{
    // Regression: the street's torch lit the road 28 m below the bridge and nothing nearer, so
    // turning it on changed the picture by less than three levels. The bridge's parapet now
    // stands in the lowest fifth of the picture, the room's floor and coffee table in the room.
    for (Kind kind : {Kind::Street, Kind::Room}) {
        for (const cv::Size &size : {kSmall, cv::Size(180, 320)}) {
            SCOPED_TRACE(cv::format("%s %dx%d", kind == Kind::Street ? "street" : "room",
                                    size.width, size.height));
            const cv::Rect lowestFifth(0, size.height * 4 / 5, size.width, size.height / 5);
            const double off = cv::mean(luminance(render(kind, 1, 30, size))(lowestFifth))[0];
            const double on =
                cv::mean(luminance(render(kind, 1, 30, size, {1.0, true}))(lowestFifth))[0];
            EXPECT_GT(on, off + 10.0);
        }
    }
}

TEST(NightSceneRenderer, AStopEndsTheWaitForTheFirstFrameWhileItsStillPartIsPainted)
{
    // Regression: the first frame at 3840 x 2160 painted the still part on the rendering thread
    // for up to seconds, and stopping the camera waited for it on the interface's thread. The
    // painting now runs on the executor; the rendering thread's wait ends with a stop.
    HeldJobs painter;
    NightSceneRenderer renderer(Kind::Street, 7, painter.executor());
    cv::Mat frame;
    std::stop_source stop;
    bool rendered = true;
    std::thread delivery([&] { rendered = renderer.render(0, kSmall, frame, stop.get_token()); });
    painter.waitForJob();
    stop.request_stop();
    delivery.join(); // the painting has not even begun
    EXPECT_FALSE(rendered);
    EXPECT_TRUE(frame.empty());

    // The next frame takes the same painting once it is done, and is the frame as ever.
    painter.runAll();
    EXPECT_TRUE(renderer.render(90, kSmall, frame));
    EXPECT_EQ(painter.count(), 0u);
    EXPECT_TRUE(identical(frame, render(Kind::Street, 7, 90)));
}

TEST(NightSceneRenderer, APaintingOutlivesTheRendererThatAskedForIt)
{
    HeldJobs painter;
    {
        NightSceneRenderer renderer(Kind::Room, 7, painter.executor());
        std::stop_source stop;
        stop.request_stop();
        cv::Mat frame;
        EXPECT_FALSE(renderer.render(0, kSmall, frame, stop.get_token()));
    }
    ASSERT_EQ(painter.count(), 1u);
    painter.runAll(); // paints into what the job owns, then lets it go
}
