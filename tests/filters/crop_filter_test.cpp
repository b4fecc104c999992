#include <gtest/gtest.h>

#include "filter_test_support.h"

namespace {

// Each pixel holds its own column and row: (x, y, 0, 255).
cv::Mat coordinates(cv::Size size)
{
    cv::Mat picture(size, CV_8UC4);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            picture.at<cv::Vec4b>(y, x) = cv::Vec4b(x, y, 0, 255);
    return picture;
}

} // namespace

// A fractional region: the top (portrait) or the left (landscape) part, or one inside.
TEST(CropFilter, KeepsTheRegionsPixels)
{
    struct Case {
        const char *what;
        cv::Rect2d region;
        cv::Size in;
        cv::Rect kept;
    };
    const Case cases[] = {
        {"top 0.55 of a portrait picture", {0, 0, 1, 0.55}, {20, 40}, {0, 0, 20, 22}},
        {"left 0.55 of a landscape picture", {0, 0, 0.55, 1}, {40, 20}, {0, 0, 22, 20}},
        {"a region inside", {0.25, 0.5, 0.5, 0.25}, {40, 20}, {10, 10, 20, 5}},
    };
    for (const Case &c : cases) {
        CropFilter filter;
        filter.setCropRegion(c.region);
        const cv::Mat picture = coordinates(c.in);
        const cv::Mat out = processed(filter, picture);
        EXPECT_EQ(largestDifference(out, picture(c.kept)), 0) << c.what;
    }
}

// Fractions of a size are rounded to the nearest pixel: 0.55 of 1920 is 1056, not a square of
// 1080 (the square mode below cuts exact squares).
TEST(CropFilter, PixelRegionsRoundFractionsToTheNearestPixel)
{
    EXPECT_EQ(CropFilter::pixelRegion({0, 0, 1, 0.55}, {1080, 1920}), cv::Rect(0, 0, 1080, 1056));
    EXPECT_EQ(CropFilter::pixelRegion({0, 0, 0.55, 1}, {1920, 1080}), cv::Rect(0, 0, 1056, 1080));
    EXPECT_EQ(CropFilter::pixelRegion({0, 0, 1, 0.5625}, {2160, 3840}), cv::Rect(0, 0, 2160, 2160));
    // Never empty: a sliver keeps at least one pixel.
    EXPECT_EQ(CropFilter::pixelRegion({0.999, 0, 0.0001, 1}, {10, 10}), cv::Rect(9, 0, 1, 10));
}

// Square mode cuts the top-left square of side min(width, height) of every picture, exactly,
// whatever its size or shape: the top of a portrait picture, the left of a landscape one.
TEST(CropFilter, SquareModeKeepsTheTopLeftSquareOfAnyPicture)
{
    struct Case {
        const char *what;
        cv::Size in;
        int side;
    };
    const Case cases[] = {
        {"1080p landscape webcam", {1920, 1080}, 1080},
        {"1080p portrait phone camera", {1080, 1920}, 1080},
        {"720p webcam", {1280, 720}, 720},
        {"4:3 webcam", {640, 480}, 480},
        {"already square", {300, 300}, 300},
        {"odd sides", {641, 479}, 479},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CropFilter::squareRegion(c.in), cv::Rect(0, 0, c.side, c.side));
        CropFilter filter;
        filter.setCropRegion({0.5, 0.5, 0.5, 0.5}); // set aside while square
        filter.setSquare(true);
        EXPECT_TRUE(filter.isSquare());
        EXPECT_FALSE(filter.isNeutral());
        const cv::Mat picture = coordinates(c.in);
        const cv::Mat out = processed(filter, picture);
        ASSERT_EQ(out.size(), cv::Size(c.side, c.side));
        EXPECT_EQ(largestDifference(out, picture(cv::Rect(0, 0, c.side, c.side))), 0);
        filter.setSquare(false);
        EXPECT_EQ(processed(filter, picture).size(),
                  CropFilter::pixelRegion({0.5, 0.5, 0.5, 0.5}, c.in).size())
            << "out of square mode the fractions apply again";
    }
}

TEST(CropFilter, RegionsAreClampedAndEmptyOnesIgnored)
{
    CropFilter filter;
    filter.setCropRegion({0.5, -0.5, 1.0, 1.0});
    EXPECT_EQ(filter.cropRegion(), cv::Rect2d(0.5, 0, 0.5, 0.5));
    filter.setCropRegion({0.2, 0.2, 0.0, 0.5});
    filter.setCropRegion({0.2, 0.2, std::nan(""), 0.5});
    filter.setCropRegion({2.0, 0.0, 1.0, 1.0});
    EXPECT_EQ(filter.cropRegion(), cv::Rect2d(0.5, 0, 0.5, 0.5));
}

// In a running chain the crop hands on a view of the picture it got: no copy.
TEST(CropFilter, HandsOnAViewNotACopy)
{
    CropFilter filter;
    filter.setCropRegion({0, 0.5, 1, 0.5});
    RecordingConsumer sink;
    filter.addTarget(&sink);
    const cv::Mat picture = coordinates({8, 8});
    filter.newFrame(picture, 0.0);
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.addresses[0], picture.ptr(4));
    EXPECT_EQ(largestDifference(sink.frames[0], picture.rowRange(4, 8)), 0);
}
