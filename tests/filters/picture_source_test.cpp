/*
 * Drives PictureSource with still pictures and looks at what reaches its targets: the channel
 * layout, the size, the upright shape and the output of a chosen filter within a chain. Recording
 * consumers keep the delivered frames for comparison. The last test runs two calls on separate
 * threads and uses a gate to hold the first picture on its way while the second call is made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "filter_test_support.h"
#include "filters/image_consumer.h"
#include "filters/image_output.h"
#include "filters/picture_source.h"
#include "platform/image.h"
#include "support/log_capture.h"

TEST(PictureSource, HandsThePictureToItsTargetsOnEachCall)
{
    const cv::Mat picture = noisePicture({30, 20});
    PictureSource source(picture);
    RecordingConsumer sink;
    source.addTarget(&sink);
    EXPECT_TRUE(source.processImage());
    EXPECT_TRUE(source.processImage());
    ASSERT_EQ(sink.count(), 2u);
    // Comparing the second delivery shows that the first call left the source's own picture
    // unchanged.
    EXPECT_EQ(largestDifference(sink.frames[1], picture), 0);
}

TEST(PictureSource, MakesGreyAndColourPicturesFourChannel)
{
    struct Case {
        const char *what;
        cv::Mat pixels;
        cv::Vec4b expected;
    };
    // Grey is repeated in the three colour channels, and pictures without alpha become opaque. An
    // alpha already there, such as 4, has to stay.
    const Case cases[] = {
        {"grey", cv::Mat(2, 2, CV_8UC1, cv::Scalar(77)), {77, 77, 77, 255}},
        {"B, G, R", cv::Mat(2, 2, CV_8UC3, cv::Scalar(1, 2, 3)), {1, 2, 3, 255}},
        {"B, G, R, A", cv::Mat(2, 2, CV_8UC4, cv::Scalar(1, 2, 3, 4)), {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        PictureSource source(c.pixels);
        RecordingConsumer sink;
        source.addTarget(&sink);
        ASSERT_TRUE(source.processImage()) << c.what;
        EXPECT_EQ(pixelAt(sink.frames[0], 1, 1), c.expected) << c.what;
    }
}

// The editor's source works at the view's pixel size, not the photograph's.
TEST(PictureSource, ProcessesAtTheProcessingSize)
{
    // A single colour comes through any resizing unchanged, so the pixel check does not depend on
    // the interpolation.
    PictureSource source(uniformPicture({400, 300}, {10, 20, 30, 255}));
    source.setProcessingSize({200, 150});
    RecordingConsumer sink;
    source.addTarget(&sink);
    ASSERT_TRUE(source.processImage());
    EXPECT_EQ(sink.frames[0].size(), cv::Size(200, 150));
    EXPECT_EQ(pixelAt(sink.frames[0], 100, 75), cv::Vec4b(10, 20, 30, 255));
    // An empty size switches back to the picture's own size.
    source.setProcessingSize({});
    ASSERT_TRUE(source.processImage());
    EXPECT_EQ(sink.frames[1].size(), cv::Size(400, 300));
}

TEST(PictureSource, TakesImagesUpright)
{
    // cv::Mat takes rows first: this is 3 wide and 2 high. A quarter turn to upright swaps the
    // sides to 2 x 3.
    cv::Mat pixels(2, 3, CV_8UC3, cv::Scalar(0, 0, 0));
    PictureSource source(Image(pixels, Image::Orientation::Right));
    EXPECT_EQ(source.pictureSize(), cv::Size(2, 3));
}

// "Process up to filter X": the picture as filter X hands it on, wherever X sits in the chain.
TEST(PictureSource, ProcessUpToAFilterReturnsThatFiltersOutput)
{
    const cv::Mat picture = noisePicture({40, 30}, 6);
    PictureSource source(picture);
    BrightnessFilter brightness;
    ContrastFilter contrast;
    brightness.setBrightness(0.3);
    contrast.setContrast(1.8);
    source.addTarget(&brightness);
    brightness.addTarget(&contrast);
    RecordingConsumer view;
    contrast.addTarget(&view);

    const auto afterBrightness = source.processImageUpToFilter(&brightness);
    ASSERT_TRUE(afterBrightness);
    // The result must equal brightness applied alone, so the contrast step further down must not
    // show in it.
    EXPECT_EQ(largestDifference(*afterBrightness, processed(brightness, picture)), 0);
    const auto afterContrast = source.processImageUpToFilter(&contrast);
    ASSERT_TRUE(afterContrast);
    EXPECT_EQ(
        largestDifference(*afterContrast, processed(contrast, processed(brightness, picture))), 0);
    EXPECT_EQ(view.count(), 2u);                // the view sees the picture too
    EXPECT_EQ(brightness.targets().size(), 1u); // the capture went again
}

TEST(PictureSource, ProcessUpToAFilterFailsWithoutPictureOrConnection)
{
    struct Case {
        const char *what;
        cv::Mat pixels;
        bool connected;
        const char *log;
    };
    // A 16-bit picture is refused like an empty one, with the same message; the last case has a
    // usable picture, so only the missing connection can make it fail.
    const Case cases[] = {
        {"no picture", cv::Mat(), true, "cannot process picture: the source has no picture"},
        {"16-bit picture", cv::Mat(2, 2, CV_16UC3), true,
         "cannot process picture: the source has no picture"},
        {"filter not connected", cv::Mat(2, 2, CV_8UC3), false,
         "cannot process picture up to filter: the filter is not connected to the source"},
    };
    for (const Case &c : cases) {
        PictureSource source(c.pixels);
        HueFilter hue;
        if (c.connected)
            source.addTarget(&hue);
        // The capture starts after the set-up, so the single expected line comes from the call
        // under test.
        LogCapture log;
        EXPECT_FALSE(source.processImageUpToFilter(&hue)) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(log.lines()[0], c.log) << c.what;
    }
}

namespace {

// A step that numbers the pictures it hands on (in the first pixel's blue value) and holds the
// first one until released, as a slow filter holds a picture while another call waits.
class NumberingGate : public ImageOutput, public ImageConsumer {
public:
    void newFrame(const cv::Mat &frame, double seconds) override
    {
        // Calls are numbered as they arrive, before any waiting, so a held picture keeps its
        // number 1.
        const int call = ++calls_;
        if (call == 1) {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            // Waiting gives up the mutex, which lets release() take it. The condition on released_
            // covers a release that came first as well as a wake-up without cause.
            changed_.wait(lock, [&] { return released_; });
        }
        // The incoming frame is const and may share its pixels with the sender, so the number is
        // written into a copy.
        cv::Mat numbered = frame.clone();
        numbered.at<cv::Vec4b>(0, 0)[0] = std::uint8_t(call);
        // The lock has ended with the block above, so targets run without mutex_ held.
        deliverToTargets(numbered, seconds);
    }
    void waitUntilEntered()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::atomic<int> calls_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both flags are read and written under mutex_ only.
    bool entered_ = false;
    bool released_ = false;
};

} // namespace

// A call that asks for the picture up to a filter while another call's picture is still on its
// way gets its own picture (made with the parameters of its time), not the other one's.
TEST(PictureSource, ProcessUpToAFilterTakesItsOwnPictureWhileAnotherIsUnderWay)
{
    PictureSource source(cv::Mat(4, 4, CV_8UC4, cv::Scalar(0, 0, 0, 255)));
    NumberingGate gate;
    source.addTarget(&gate);
    std::thread first([&] { source.processImage(); });
    // Makes sure the first call already holds number 1 before the second thread exists.
    gate.waitUntilEntered();
    std::optional<cv::Mat> picture;
    std::thread second([&] { picture = source.processImageUpToFilter(&gate); });
    // Gives the second call time to overlap with the held one. Should it start later, it still
    // gets number 2, so a slow machine cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.release();
    first.join();
    // Joining comes before reading the result, which the second thread writes without a lock.
    second.join();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->at<cv::Vec4b>(0, 0)[0], 2) << "the picture of the second call";
    source.removeTarget(&gate);
}
