/*
 * Checks that videoFirstFrame gives a clip's first picture upright, and that it returns no image
 * but a reason when the file can't be read. The first test makes one plain clip, derives the
 * rotated ones from it and compares each decoded frame with the source picture turned in memory.
 * The second damages a good clip in several ways.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

#include "mediaio/video_first_frame.h"
#include "support/sample_media.h"
#include "support/temp_home.h"

namespace {

// Sums the absolute differences over all channels and divides by the number of values, so the
// result is in pixel levels whatever the picture size. Both pictures must have the same size and
// type, or cv::norm throws.
double meanDifference(const cv::Mat &a, const cv::Mat &b)
{
    return cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
}

TEST(VideoFirstFrame, TurnsTheFrameUprightAsPlayersShowIt)
{
    TempHome home;
    const cv::Mat stored = sample::markedPicture({96, 64});
    const std::string plain = home.scratch() + "/plain.mp4";
    ASSERT_TRUE(sample::makeClip(plain, stored.size()));
    // Where players put the stored picture for each "rotate" tag ffmpeg writes (ffmpeg itself
    // shows a 90 tag turned counter-clockwise; OpenCV 4.6 alone turns it the other way).
    struct Case {
        int rotate;
        int turn; // -1: none, else a cv::RotateFlags code
    };
    const Case cases[] = {{0, -1},
                          {90, cv::ROTATE_90_COUNTERCLOCKWISE},
                          {180, cv::ROTATE_180},
                          {270, cv::ROTATE_90_CLOCKWISE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rotate);
        std::string clip = plain;
        if (c.rotate != 0) {
            clip = home.scratch() + "/turned" + std::to_string(c.rotate) + ".mov";
            ASSERT_TRUE(sample::copyWithRotation(plain, clip, c.rotate));
        }
        std::string error;
        const std::optional<Image> frame = videoFirstFrame(clip, error);
        ASSERT_TRUE(frame) << error;
        cv::Mat expected;
        // ROTATE_90_CLOCKWISE is 0, so the test has to include zero; only -1 means no turn.
        if (c.turn >= 0)
            cv::rotate(stored, expected, c.turn);
        else
            expected = stored;
        // A quarter turn makes 96 x 64 into 64 x 96, so a missed one stops here, before cv::norm
        // gets unequal sizes. A missed half turn keeps the size and shows only in the pixels.
        ASSERT_EQ(frame->uprightPixels().size(), expected.size());
        EXPECT_LT(meanDifference(frame->uprightPixels(), expected), 3.0);
        if (c.rotate == 90) {
            // The table's direction is the one the ffmpeg program shows.
            const cv::Mat shown = sample::ffmpegFirstFrame(clip, home.scratch());
            ASSERT_EQ(shown.size(), expected.size());
            EXPECT_LT(meanDifference(shown, expected), 3.0);
        }
    }
}

TEST(VideoFirstFrame, UnreadableFilesGiveNoImageAndAReason)
{
    TempHome home;
    const std::string folder = home.scratch();
    const std::string good = folder + "/good.m4v";
    ASSERT_TRUE(sample::makeClip(good, {96, 64}));
    const std::vector<std::uint8_t> bytes = sample::readFile(good);
    sample::writeFile(folder + "/empty.m4v", {});
    sample::writeFile(folder + "/cut.m4v", {bytes.begin(), bytes.begin() + bytes.size() / 3});
    sample::writeFile(folder + "/text.m4v", {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd'});
    for (const char *name : {"missing.m4v", "empty.m4v", "cut.m4v", "text.m4v"}) {
        SCOPED_TRACE(name);
        // Fresh for each name, so a reason left by one file can't pass for the next one's.
        std::string error;
        EXPECT_FALSE(videoFirstFrame(folder + "/" + name, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
