#include <gtest/gtest.h>

#include "filter_test_support.h"

namespace {

cv::Vec4b hueTurned(double degrees, cv::Scalar colour)
{
    HueFilter filter;
    filter.setHue(degrees);
    return colourThrough(filter, colour);
}

// NTSC luma of a B, G, R pixel.
double luma(const cv::Vec4b &p)
{
    return 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
}

} // namespace

// Positive angles move red towards yellow and green, negative ones towards magenta and blue,
// as on a hue wheel.
TEST(HueFilter, TurnsHueAroundTheWheel)
{
    const cv::Scalar red(40, 40, 200, 255);
    const cv::Vec4b towardsGreen = hueTurned(120.0, red);
    EXPECT_GT(towardsGreen[1], towardsGreen[2]) << towardsGreen;
    EXPECT_GT(towardsGreen[1], towardsGreen[0]) << towardsGreen;
    const cv::Vec4b towardsBlue = hueTurned(-120.0, red);
    EXPECT_GT(towardsBlue[0], towardsBlue[1]) << towardsBlue;
    EXPECT_GT(towardsBlue[0], towardsBlue[2]) << towardsBlue;
}

// The rotation keeps luma and leaves greys alone; turning back restores the colour (for
// colours that stay inside 0..255 on the way).
TEST(HueFilter, KeepsLumaAndGreyAndTurnsBack)
{
    const cv::Scalar colours[] = {{90, 110, 150, 255}, {150, 120, 100, 255}, {100, 140, 110, 255}};
    for (double degrees : {37.0, 90.0, -150.0}) {
        for (const cv::Scalar &colour : colours) {
            const cv::Vec4b in(colour[0], colour[1], colour[2], colour[3]);
            const cv::Vec4b turned = hueTurned(degrees, colour);
            EXPECT_NEAR(luma(turned), luma(in), 1.0) << degrees << " " << in;
            const cv::Vec4b back =
                hueTurned(-degrees, cv::Scalar(turned[0], turned[1], turned[2], 255));
            EXPECT_LE(cv::norm(back, in, cv::NORM_INF), 2.0) << degrees << " " << in << " " << back;
        }
        EXPECT_EQ(hueTurned(degrees, {128, 128, 128, 7}), cv::Vec4b(128, 128, 128, 7)) << degrees;
    }
}

TEST(HueFilter, WholeTurnsAreNeutral)
{
    HueFilter filter;
    for (double degrees : {360.0, -720.0}) {
        filter.setHue(degrees);
        EXPECT_TRUE(filter.isNeutral()) << degrees;
    }
    filter.setHue(359.0);
    EXPECT_FALSE(filter.isNeutral());
}
