/*
 * Checks SharpenFilter on pictures small enough to compute by hand: a single bright spot on grey,
 * then flat colours, then the limits of the setting. The spot's own alpha shows that only colour
 * is sharpened.
 */
#include <gtest/gtest.h>

#include "filter_test_support.h"

namespace {

// Grey 100 with one pixel of 200 at (x, y); alpha 255 except that pixel's alpha of 60.
cv::Mat spot(cv::Size size, cv::Point at)
{
    cv::Mat picture = uniformPicture(size, {100, 100, 100, 255});
    picture.at<cv::Vec4b>(at) = cv::Vec4b(200, 200, 200, 60);
    return picture;
}

} // namespace

// c · (1 + 4s) − s · (up + down + left + right); missing neighbours at the edge repeat the edge.
TEST(SharpenFilter, UnsharpMaskOfASpot)
{
    struct Case {
        const char *what;
        double sharpness;
        cv::Point spot, probe;
        int value;
    };
    const cv::Point centre(9, 3);
    // At the corner the two missing neighbours count as the spot itself, so the sum is 200 + 200 +
    // 100 + 100 = 600. For the blurred neighbour, 100 · 0.2 + 0.2 · 500 gives 120.
    const Case cases[] = {
        {"the spot grows", 0.1, centre, centre, 240},                       // 280 − 40
        {"its neighbours sink", 0.1, centre, centre + cv::Point(1, 0), 90}, // 140 − 50
        {"diagonal pixels stay", 0.1, centre, centre + cv::Point(1, 1), 100},
        {"clamped at white", 0.5, centre, centre, 255},          // 600 − 200
        {"negative sharpness blurs", -0.2, centre, centre, 120}, // 40 + 80
        {"blur reaches the neighbours", -0.2, centre, centre + cv::Point(0, -1), 120},
        {"the corner is its own neighbour", 0.1, {0, 0}, {0, 0}, 220}, // 280 − 60
        {"far corner too", 0.1, {19, 6}, {19, 6}, 220},
    };
    for (const Case &c : cases) {
        SharpenFilter filter;
        filter.setSharpness(c.sharpness);
        const cv::Mat out = processed(filter, spot({20, 7}, c.spot));
        const cv::Vec4b p = pixelAt(out, c.probe.x, c.probe.y);
        EXPECT_EQ(p, cv::Vec4b(c.value, c.value, c.value, c.probe == c.spot ? 60 : 255)) << c.what;
    }
}

TEST(SharpenFilter, FlatPicturesStayFlat)
{
    // With equal neighbours the terms cancel: at s = 4, 250 · 17 − 4 · 1000 = 250. Clamping before
    // the subtraction would break this.
    for (double sharpness : {-4.0, -0.3, 0.5, 4.0}) {
        SharpenFilter filter;
        filter.setSharpness(sharpness);
        const cv::Mat flat = uniformPicture({33, 5}, {17, 128, 250, 255});
        EXPECT_EQ(largestDifference(processed(filter, flat), flat), 0) << sharpness;
    }
}

TEST(SharpenFilter, SharpnessIsClampedToItsRange)
{
    SharpenFilter filter;
    filter.setSharpness(9.0);
    EXPECT_EQ(filter.sharpness(), 4.0);
    filter.setSharpness(-9.0);
    EXPECT_EQ(filter.sharpness(), -4.0);
}
