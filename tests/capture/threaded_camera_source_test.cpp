#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/threaded_camera_source.h"
#include "support/event_loop.h"

using namespace std::chrono_literals;

namespace {

// A source whose frame n carries n in its first pixel and a left-right gradient, delivering
// `frames` frames (or endlessly) at `rate` per second, paced by the clock or unpaced.
class FakeSource final : public ThreadedCameraSource {
public:
    explicit FakeSource(bool live, int frames = -1, double rate = 100.0)
        : live_(live), frames_(frames), rate_(rate)
    {
    }
    ~FakeSource() override { stop(); }

    std::string name() const override { return "fake"; }
    bool isLive() const override { return live_; }

    std::vector<std::int64_t> indices() const
    {
        std::lock_guard lock(mutex_);
        return indices_;
    }

    bool failOpen = false;
    std::atomic<int> throwAt{-1};
    std::atomic<int> closed{0};

protected:
    std::optional<Stream> open(const Settings &) override
    {
        if (failOpen)
            return std::nullopt;
        return Stream{live_ ? Pacing::Clock : Pacing::Unpaced, rate_};
    }

    ReadResult read(std::int64_t index, cv::Mat &bgra) override
    {
        if (frames_ >= 0 && index >= frames_)
            return ReadResult::End;
        if (index == throwAt)
            CV_Error(cv::Error::StsError, "broken frame");
        {
            std::lock_guard lock(mutex_);
            indices_.push_back(index);
        }
        bgra.create(4, 8, CV_8UC4);
        for (int x = 0; x < bgra.cols; ++x)
            bgra.col(x).setTo(cv::Scalar(x * 30, 0, 0, 255));
        bgra.at<cv::Vec4b>(0, 0)[1] = static_cast<std::uint8_t>(index);
        return ReadResult::Frame;
    }

    void close() override { ++closed; }

private:
    const bool live_;
    const int frames_;
    const double rate_;
    mutable std::mutex mutex_; // guards indices_
    std::vector<std::int64_t> indices_;
};

} // namespace

TEST(ThreadedCameraSource, LiveSourceDropsFramesThatFallDueWhileTheHandlerIsBusy)
{
    // At 100 frames per second a handler that takes 35 ms lets at least three frames fall due:
    // all but the newest are dropped, so indices jump by three or more.
    FakeSource source(true);
    std::atomic<int> handled{0};
    ASSERT_TRUE(source.start({}, [&](cv::Mat &) {
        std::this_thread::sleep_for(35ms);
        ++handled;
    }));
    ASSERT_TRUE(waitUntil([&] { return handled >= 5; }));
    source.stop();

    const std::vector<std::int64_t> indices = source.indices();
    ASSERT_GE(indices.size(), 5u);
    EXPECT_EQ(indices.front(), 0);
    for (std::size_t i = 1; i < indices.size(); ++i)
        EXPECT_GE(indices[i] - indices[i - 1], 3)
            << "frame " << indices[i - 1] << " then " << indices[i];
}

TEST(ThreadedCameraSource, BatchSourceDeliversEveryFrameToASlowHandlerThenFinishes)
{
    FakeSource source(false, 12);
    std::vector<int> events; // frame numbers, then -1 for the end
    std::atomic<bool> finished{false};
    ASSERT_TRUE(source.start(
        {},
        [&](cv::Mat &frame) {
            std::this_thread::sleep_for(2ms);
            events.push_back(frame.at<cv::Vec4b>(0, 0)[1]);
        },
        [&] {
            events.push_back(-1);
            finished = true;
        }));
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    EXPECT_FALSE(source.isRunning());
    source.stop();

    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(source.closed, 1);
}

TEST(ThreadedCameraSource, StopWaitsForTheRunningHandlerAndEndsDelivery)
{
    FakeSource source(false, 1000);
    std::atomic<bool> inHandler{false}, handlerReturned{false};
    std::atomic<int> calls{0}, finishedCalls{0};
    ASSERT_TRUE(source.start(
        {},
        [&](cv::Mat &) {
            ++calls;
            inHandler = true;
            std::this_thread::sleep_for(50ms); // still busy when stop() is called
            handlerReturned = true;
        },
        [&] { ++finishedCalls; }));
    ASSERT_TRUE(waitUntil([&] { return inHandler.load(); }));

    source.stop();
    EXPECT_TRUE(handlerReturned);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(calls, 1);         // nothing after the stop
    EXPECT_EQ(finishedCalls, 0); // stopped early: not finished
    EXPECT_EQ(source.closed, 1);

    source.stop(); // a second stop does nothing
    EXPECT_EQ(source.closed, 1);
}

TEST(ThreadedCameraSource, StopFromTheHandlerEndsDeliveryWithoutDeadlock)
{
    FakeSource source(false, 1000);
    std::atomic<int> calls{0};
    ASSERT_TRUE(source.start({}, [&](cv::Mat &) {
        ++calls;
        source.stop();
    }));
    ASSERT_TRUE(waitUntil([&] { return source.closed == 1; }));
    source.stop();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(source.isRunning());
}

TEST(ThreadedCameraSource, StartsAgainAfterStopAndIgnoresAStartWhileRunning)
{
    FakeSource source(true);
    std::atomic<int> calls{0};
    source.stop(); // stopping a source that never started is harmless
    ASSERT_TRUE(source.start({}, [&](cv::Mat &) { ++calls; }));
    EXPECT_TRUE(source.start({}, [&](cv::Mat &) { ADD_FAILURE() << "second handler used"; }));
    ASSERT_TRUE(waitUntil([&] { return calls >= 2; }));
    source.stop();

    std::atomic<int> again{0};
    ASSERT_TRUE(source.start({}, [&](cv::Mat &) { ++again; }));
    ASSERT_TRUE(waitUntil([&] { return again >= 2; }));
    source.stop();
    EXPECT_EQ(source.indices().front(), 0);
    EXPECT_EQ(source.closed, 2);
}

TEST(ThreadedCameraSource, AnOpenFailureDeliversNothing)
{
    FakeSource source(true);
    source.failOpen = true;
    EXPECT_FALSE(source.start({}, [](cv::Mat &) { ADD_FAILURE() << "frame delivered"; }));
    EXPECT_FALSE(source.isRunning());
    source.stop();
}

TEST(ThreadedCameraSource, AReadErrorEndsDeliveryWithoutFinishing)
{
    FakeSource source(false, 100);
    source.throwAt = 3;
    std::atomic<int> calls{0};
    std::atomic<bool> finished{false};
    ASSERT_TRUE(source.start(
        {}, [&](cv::Mat &) { ++calls; }, [&] { finished = true; }));
    ASSERT_TRUE(waitUntil([&] { return source.closed == 1; }));
    source.stop();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(finished);
}

TEST(ThreadedCameraSource, MirroringFlipsEveryFrameLeftRightInAReusedBuffer)
{
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "as read");
        FakeSource source(false, 3);
        std::vector<std::uint8_t> firstColumn;
        std::vector<const std::uint8_t *> buffers;
        std::atomic<bool> finished{false};
        CameraSource::Settings settings;
        settings.mirrored = mirrored;
        ASSERT_TRUE(source.start(
            settings,
            [&](cv::Mat &frame) {
                EXPECT_EQ(frame.type(), CV_8UC4);
                firstColumn.push_back(frame.at<cv::Vec4b>(1, 0)[0]);
                buffers.push_back(frame.data);
                frame = cv::Mat(); // replacing the matrix must not cost the source its buffer
            },
            [&] { finished = true; }));
        ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
        source.stop();
        const std::uint8_t expected = mirrored ? 7 * 30 : 0;
        EXPECT_EQ(firstColumn, std::vector<std::uint8_t>(3, expected));
        EXPECT_EQ(buffers, std::vector<const std::uint8_t *>(3, buffers.front()));
    }
}
