#include <gtest/gtest.h>

#include "filter_test_support.h"

// 255 · (c / 255)^gamma on each colour channel; black and white stay, alpha untouched.
TEST(GammaFilter, RaisesNormalisedChannelsToThePower)
{
    struct Case {
        double gamma;
        cv::Scalar in, out;
    };
    const Case cases[] = {
        {2.0, {0, 128, 255, 40}, {0, 64, 255, 40}},   // 255 · 0.502² = 64.25
        {0.5, {0, 64, 255, 40}, {0, 128, 255, 40}},   // 255 · √0.251 = 127.75
        {1.2, {100, 200, 50, 40}, {83, 191, 36, 40}}, // 82.93, 190.51, 36.10
    };
    for (const Case &c : cases) {
        GammaFilter filter;
        filter.setGamma(c.gamma);
        EXPECT_EQ(colourThrough(filter, c.in), bgra(c.out)) << c.gamma;
    }
}
