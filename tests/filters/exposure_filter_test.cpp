#include <gtest/gtest.h>

#include "filter_test_support.h"

// c · 2^exposure on each colour channel, rounded and clamped; alpha untouched.
TEST(ExposureFilter, ScalesColourChannelsByPowersOfTwo)
{
    struct Case {
        double stops;
        cv::Scalar in, out;
    };
    const Case cases[] = {
        {1.0, {10, 100, 200, 77}, {20, 200, 255, 77}},     // one stop doubles, clamped at white
        {-1.0, {10, 101, 200, 77}, {5, 50, 100, 77}},      // one stop down halves (50.5 → 50)
        {2.0, {0, 1, 63, 255}, {0, 4, 252, 255}},          // black stays black
        {0.7, {100, 100, 100, 255}, {162, 162, 162, 255}}, // 100 · 1.6245 = 162.45
    };
    for (const Case &c : cases) {
        ExposureFilter filter;
        filter.setExposure(c.stops);
        EXPECT_EQ(colourThrough(filter, c.in), bgra(c.out)) << c.stops;
    }
}

TEST(ExposureFilter, IgnoresValuesThatAreNotNumbers)
{
    ExposureFilter filter;
    filter.setExposure(0.5);
    filter.setExposure(std::nan(""));
    filter.setExposure(INFINITY);
    EXPECT_EQ(filter.exposure(), 0.5);
}
