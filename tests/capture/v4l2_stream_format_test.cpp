#include "capture/v4l2_stream_format.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstring>
#include <vector>

// Drivers state the frame rate upside down, as seconds per frame; read the wrong way round, a
// 30 frames/s camera would seem to give one frame every thirty seconds.
TEST(V4l2StreamFormat, FrameIntervalsAreSecondsPerFrame)
{
    struct Case {
        const char *what;
        v4l2_fract interval;
        double rate;
    };
    const Case cases[] = {
        {"a whole rate", {1, 30}, 30.0},
        {"the NTSC rate", {1001, 30000}, 30000.0 / 1001.0},
        {"a long exposure of two seconds a frame", {2, 1}, 0.5},
        {"no numerator: no rate stated", {0, 30}, 0.0},
        {"no denominator: no rate stated", {1, 0}, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(framesPerSecond(c.interval), c.rate);
    }
    for (double rate : {30.0, 29.97, 15.0, 0.5, 240.0}) {
        SCOPED_TRACE(rate);
        EXPECT_NEAR(framesPerSecond(frameInterval(rate)), rate, 1e-9);
    }
}

namespace {

// `picture`'s rows in a buffer, each starting `step` bytes after the one before, the gaps filled
// with bytes that are not the picture's.
std::vector<std::uint8_t> paddedRows(const cv::Mat &picture, std::size_t step)
{
    const std::size_t row = std::size_t(picture.cols) * 3;
    std::vector<std::uint8_t> buffer(step * std::size_t(picture.rows), 0xEE);
    for (int y = 0; y < picture.rows; ++y)
        std::memcpy(buffer.data() + step * std::size_t(y), picture.ptr(y), row);
    return buffer;
}

} // namespace

// Each row of a BGR24 buffer starts at bytesperline; a driver that states less than a row (or 0)
// packs its rows.
TEST(V4l2StreamFormat, Bgr24RowsStartWhereTheDriverSays)
{
    cv::Mat picture(3, 5, CV_8UC3);
    cv::randu(picture, 0, 200);
    struct Case {
        const char *what;
        std::size_t bytesPerLine;
        std::size_t step; // where rows really start
    };
    const Case cases[] = {
        {"rows padded to 24 bytes", 24, 24},
        {"packed rows", 15, 15},
        {"bytesperline not stated", 0, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> buffer = paddedRows(picture, c.step);
        const cv::Mat view =
            bgr24View(buffer.data(), buffer.size(), picture.size(), c.bytesPerLine);
        ASSERT_EQ(view.size(), picture.size());
        EXPECT_EQ(view.type(), CV_8UC3);
        EXPECT_EQ(cv::norm(view, picture, cv::NORM_INF), 0.0);
    }
}

// A cut-off frame is not read past its end; the last row needs no padding after it.
TEST(V4l2StreamFormat, Bgr24BufferShortOfTheLastRowGivesNoPicture)
{
    cv::Mat picture(3, 5, CV_8UC3, cv::Scalar(1, 2, 3));
    std::vector<std::uint8_t> buffer = paddedRows(picture, 24);
    const std::size_t lastRowEnds = 24 * 2 + 15;
    EXPECT_FALSE(bgr24View(buffer.data(), lastRowEnds, picture.size(), 24).empty());
    EXPECT_TRUE(bgr24View(buffer.data(), lastRowEnds - 1, picture.size(), 24).empty());
    EXPECT_TRUE(bgr24View(buffer.data(), 0, picture.size(), 24).empty());
}
