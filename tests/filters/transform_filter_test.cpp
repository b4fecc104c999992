#include <gtest/gtest.h>

#include "filter_test_support.h"

namespace {

// Blue channel = 10 · x, green = 10 · y, red 0, alpha 255.
cv::Mat ramps(cv::Size size)
{
    cv::Mat picture(size, CV_8UC4);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            picture.at<cv::Vec4b>(y, x) = cv::Vec4b(10 * x, 10 * y, 0, 255);
    return picture;
}

const cv::Vec4b kBlack(0, 0, 0, 255);

} // namespace

// A zoom by 2 about the centre halves the ramps' slopes and keeps the centre where it is:
// output x samples input x/2 + 3.75, so blue = 5x + 37.5, rounded up at the half.
TEST(TransformFilter, ZoomTwoEnlargesTheCentre)
{
    TransformFilter filter;
    filter.setScale(2.0, 2.0);
    const cv::Mat out = processed(filter, ramps({16, 16}));
    ASSERT_EQ(out.size(), cv::Size(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixelAt(out, x, y), cv::Vec4b(5 * x + 38, 5 * y + 38, 0, 255))
                << x << "," << y;
}

// A zoom by 0.5 shows the whole picture in the middle half, opaque black around it.
TEST(TransformFilter, ZoomOutLeavesABlackBorder)
{
    TransformFilter filter;
    filter.setScale(0.5, 0.5);
    const cv::Mat out = processed(filter, uniformPicture({16, 16}, {200, 150, 100, 255}));
    const cv::Vec4b picture(200, 150, 100, 255);
    EXPECT_EQ(pixelAt(out, 3, 8), kBlack);
    EXPECT_EQ(pixelAt(out, 4, 8), picture);
    EXPECT_EQ(pixelAt(out, 11, 4), picture);
    EXPECT_EQ(pixelAt(out, 12, 11), kBlack);
    EXPECT_EQ(pixelAt(out, 8, 3), kBlack);
    EXPECT_EQ(pixelAt(out, 8, 12), kBlack);
}

// Transforms that move whole pixels reproduce them exactly.
TEST(TransformFilter, WholePixelMovesAreExact)
{
    struct Case {
        const char *what;
        cv::Matx23d transform;
        cv::Point from, to;
        int grey; // pixels still grey afterwards
    };
    const Case cases[] = {
        {"a quarter turn clockwise (y points down)", {0, -1, 0, 1, 0, 0}, {6, 1}, {6, 6}, 63},
        {"a half turn", {-1, 0, 0, 0, -1, 0}, {6, 1}, {1, 6}, 63},
        {"a mirror", {-1, 0, 0, 0, 1, 0}, {6, 1}, {1, 1}, 63},
        {"a quarter of the width to the right",
         {1, 0, 0.25, 0, 1, 0},
         {3, 2},
         {5, 2},
         47}, // two columns black
    };
    for (const Case &c : cases) {
        cv::Mat picture = uniformPicture({8, 8}, {30, 30, 30, 255});
        picture.at<cv::Vec4b>(c.from) = cv::Vec4b(1, 2, 3, 4);
        TransformFilter filter;
        filter.setAffineTransform(c.transform);
        const cv::Mat out = processed(filter, picture);
        EXPECT_EQ(pixelAt(out, c.to.x, c.to.y), cv::Vec4b(1, 2, 3, 4)) << c.what;
        EXPECT_EQ(cv::countNonZero(out.reshape(1) == 30), 3 * c.grey) << c.what;
    }
}

TEST(TransformFilter, FlatTransformGivesBlack)
{
    TransformFilter filter;
    filter.setScale(0.0, 1.0);
    const cv::Mat out = processed(filter, uniformPicture({5, 5}, {9, 9, 9, 9}));
    EXPECT_EQ(largestDifference(out, uniformPicture({5, 5}, {0, 0, 0, 255})), 0);
}
