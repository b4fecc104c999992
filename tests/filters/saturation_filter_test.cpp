/*
 * Sends single colours through SaturationFilter and compares the result with hand-computed values;
 * the alpha of 5 must pass through unchanged.
 */
#include <gtest/gtest.h>

#include "filter_test_support.h"

// Y + s · (c − Y) with Y = 0.2125 R + 0.7154 G + 0.0721 B.
TEST(SaturationFilter, MixesTowardsOrAwayFromLuminance)
{
    struct Case {
        const char *what;
        double saturation;
        cv::Scalar in, out;
    };
    // Colours are in B, G, R, A order. With s = 1.5, red gives 117.645 + 1.5 · 82.355 = 241.2,
    // stored as 241.
    const Case cases[] = {
        {"no saturation gives the luminance", 0.0, {0, 0, 255, 5}, {54, 54, 54, 5}},
        {"grey stays grey at any saturation", 1.8, {90, 90, 90, 5}, {90, 90, 90, 5}},
        // Y = 0.2125·200 + 0.7154·100 + 0.0721·50 = 117.645
        {"more saturation pushes away from Y", 1.5, {50, 100, 200, 5}, {16, 91, 241, 5}},
        {"less saturation pulls towards Y", 0.5, {50, 100, 200, 5}, {84, 109, 159, 5}},
    };
    for (const Case &c : cases) {
        SaturationFilter filter;
        filter.setSaturation(c.saturation);
        EXPECT_EQ(colourThrough(filter, c.in), bgra(c.out)) << c.what;
    }
}
