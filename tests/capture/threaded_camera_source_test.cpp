#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/threaded_camera_source.h"
#include "support/event_loop.h"
#include "support/manual_scheduler.h"

using namespace std::chrono_literals;

namespace {

// A source whose frame n carries n in its first pixel and a left-right gradient, delivering
// `frames` frames (or endlessly) at `rate` per second, paced by the clock or unpaced.
class FakeSource final : public ThreadedCameraSource {
public:
    using Opening = ThreadedCameraSource::Opening;

    explicit FakeSource(bool live, int frames = -1, double rate = 100.0,
                        Opening opening = Opening::OnStartingThread)
        : ThreadedCameraSource(opening), live_(live), frames_(frames), rate_(rate)
    {
    }
    ~FakeSource() override { stop(); }

    std::string name() const override { return "fake"; }
    bool isLive() const override { return live_; }

    std::vector<std::int64_t> indices() const
    {
        // Locked because a test may ask while the delivery thread is still appending; the caller
        // gets a copy.
        std::lock_guard lock(mutex_);
        return indices_;
    }

    bool failOpen = false;
    std::atomic<bool> holdOpen{false}; // open() waits while it is set
    std::atomic<std::thread::id> openedOn{};
    std::atomic<int> throwAt{-1};
    std::atomic<int> closed{0};

protected:
    std::optional<Stream> open(const Settings &) override
    {
        openedOn = std::this_thread::get_id();
        while (holdOpen)
            std::this_thread::sleep_for(1ms);
        if (failOpen)
            return std::nullopt;
        return Stream{live_ ? Pacing::Clock : Pacing::Unpaced, rate_};
    }

    ReadResult read(std::int64_t index, cv::Mat &bgra, const std::stop_token &) override
    {
        // A negative count never ends. With 12 frames, indices 0 to 11 give pictures and index 12
        // gives End.
        if (frames_ >= 0 && index >= frames_)
            return ReadResult::End;
        if (index == throwAt)
            CV_Error(cv::Error::StsError, "broken frame");
        {
            std::lock_guard lock(mutex_);
            indices_.push_back(index);
        }
        // create() allocates only when the size or type differs, so a matrix handed in again keeps
        // its buffer; the mirroring test compares those addresses.
        bgra.create(4, 8, CV_8UC4);
        for (int x = 0; x < bgra.cols; ++x)
            bgra.col(x).setTo(cv::Scalar(x * 30, 0, 0, 255));
        // The number goes into green, leaving the gradient in blue intact. The cast keeps it
        // modulo 256, enough for the twelve frames that are checked by it.
        bgra.at<cv::Vec4b>(0, 0)[1] = static_cast<std::uint8_t>(index);
        return ReadResult::Frame;
    }

    void close() override { ++closed; }

private:
    const bool live_;
    const int frames_;
    const double rate_;
    mutable std::mutex mutex_; // guards indices_
    // Not cleared by a restart: the indices of a second run follow those of the first.
    std::vector<std::int64_t> indices_;
};

} // namespace

TEST(ThreadedCameraSource, LiveSourceDropsFramesThatFallDueWhileTheHandlerIsBusy)
{
    // At 100 frames per second, a handler that takes 35 ms lets three or four frames fall due:
    // all but the newest are dropped. The seventh frame's handler takes no time, so the source
    // then sleeps until the next frame's time, which never comes: stop() must wake it.
    ManualScheduler clock;
    CameraSource::Settings settings;
    settings.clock = &clock;
    FakeSource source(true);
    std::atomic<int> handled{0};
    ASSERT_TRUE(source.start(settings, [&](cv::Mat &) {
        // Six calls advance the clock by 35 ms each, to 35, 70, 105, 140, 175 and 210 ms. At 10 ms
        // a frame the newest frames due then are 3, 7, 10, 14, 17 and 21.
        if (++handled < 7)
            clock.advance(35ms); // the handler's work, in virtual time
    }));
    ASSERT_TRUE(waitUntil([&] { return handled == 7; }));
    source.stop();
    EXPECT_EQ(source.indices(), (std::vector<std::int64_t>{0, 3, 7, 10, 14, 17, 21}));
}

TEST(ThreadedCameraSource, LiveSourceDeliversEachFrameAtItsTime)
{
    ManualScheduler clock;
    CameraSource::Settings settings;
    settings.clock = &clock;
    FakeSource source(true, -1, 25.0);
    std::atomic<int> handled{0};
    ASSERT_TRUE(source.start(settings, [&](cv::Mat &) { ++handled; }));
    for (int frame = 1; frame <= 4; ++frame) {
        // The clock moves only after the current frame was handled. Advancing earlier could make
        // two frames due at once, and a live source would drop the older one.
        ASSERT_TRUE(waitUntil([&] { return handled == frame; })) << "frame " << frame;
        clock.advance(40ms);
    }
    ASSERT_TRUE(waitUntil([&] { return handled == 5; }));
    source.stop();
    EXPECT_EQ(source.indices(), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
}

TEST(ThreadedCameraSource, BatchSourceDeliversEveryFrameToASlowHandlerThenFinishes)
{
    FakeSource source(false, 12);
    // Needs no mutex: only the source's callbacks write it, and the test reads it after seeing
    // `finished`, which is set after the last write.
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
    // Checked as soon as the callback has set the flag, before any stop(): a source that finished
    // by itself must no longer count as running.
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
            // Ends only if stop() makes isRunning() false before it waits for the handler; in the
            // other order both would wait for each other.
            while (source.isRunning()) // still busy when stop() is called
                std::this_thread::yield();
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
        // This runs on the delivery thread, which cannot join itself, so stop() must only ask for
        // the end here; the stop() from the test's thread comes later.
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
    // A start while running reports success but keeps the first handler; the one given here must
    // never be called.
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

// A source that opens on its delivery thread (a file that decodes its first frame to prove it):
// start() returns before the open is over, and the frames follow it.
TEST(ThreadedCameraSource, ASourceThatOpensOnItsDeliveryThreadStartsAtOnce)
{
    FakeSource source(true, -1, 100.0, FakeSource::Opening::OnDeliveryThread);
    source.holdOpen = true;
    std::atomic<int> calls{0};
    ASSERT_TRUE(source.start({}, [&](cv::Mat &) { ++calls; }));
    EXPECT_TRUE(source.isRunning()) << "running while it opens";
    EXPECT_EQ(calls, 0);
    source.holdOpen = false;
    ASSERT_TRUE(waitUntil([&] { return calls >= 2; }));
    EXPECT_NE(source.openedOn.load(), std::this_thread::get_id());
    source.stop();
    EXPECT_EQ(source.closed, 1);

    // Stopped while it opens: the stop returns once the open is over, and nothing follows.
    source.holdOpen = true;
    std::atomic<int> late{0};
    ASSERT_TRUE(source.start({}, [&](cv::Mat &) { ++late; }));
    std::thread release([&] {
        std::this_thread::sleep_for(30ms);
        source.holdOpen = false;
    });
    source.stop();
    release.join();
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(late, 0);
}

// Its open failing there, the run ends as a failing camera's does: no frame, no finish, no
// close, and the source is no longer running (which is how the camera screen notices).
TEST(ThreadedCameraSource, AnOpenFailureOnTheDeliveryThreadEndsTheRun)
{
    FakeSource source(true, -1, 100.0, FakeSource::Opening::OnDeliveryThread);
    source.failOpen = true;
    std::atomic<bool> finished{false};
    EXPECT_TRUE(source.start(
        {}, [](cv::Mat &) { ADD_FAILURE() << "frame delivered"; }, [&] { finished = true; }));
    ASSERT_TRUE(waitUntil([&] { return !source.isRunning(); }));
    source.stop();
    EXPECT_FALSE(finished);
    EXPECT_EQ(source.closed, 0);

    source.failOpen = false; // the camera is back: a new start runs
    std::atomic<int> calls{0};
    ASSERT_TRUE(source.start({}, [&](cv::Mat &) { ++calls; }));
    ASSERT_TRUE(waitUntil([&] { return calls >= 1; }));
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
    // Frames 0, 1 and 2 were handled before the read of index 3 threw.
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
        // Blue is 30 times the column, so the first column holds 0 as read and, once flipped, the
        // value of column 7, which is 210.
        const std::uint8_t expected = mirrored ? 7 * 30 : 0;
        EXPECT_EQ(firstColumn, std::vector<std::uint8_t>(3, expected));
        EXPECT_EQ(buffers, std::vector<const std::uint8_t *>(3, buffers.front()));
    }
}
