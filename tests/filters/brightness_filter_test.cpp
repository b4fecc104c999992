/*
 * Feeds one colour through a BrightnessFilter per table row and compares the result exactly.
 */
#include <gtest/gtest.h>

#include "filter_test_support.h"

// c + 255 · brightness on each colour channel, clamped; alpha untouched.
TEST(BrightnessFilter, AddsAFractionOfWhite)
{
    struct Case {
        double brightness;
        cv::Scalar in, out;
    };
    // 0.2 adds 51, so 100 gives 151 and 250 stops at 255; -0.2 takes 51 away, so 0 stays 0.
    const Case cases[] = {
        {0.2, {0, 100, 250, 9}, {51, 151, 255, 9}},
        {-0.2, {0, 100, 250, 9}, {0, 49, 199, 9}},
        {1.0, {0, 100, 250, 9}, {255, 255, 255, 9}}, // white
        {-1.0, {0, 100, 250, 9}, {0, 0, 0, 9}},      // black
    };
    for (const Case &c : cases) {
        BrightnessFilter filter;
        filter.setBrightness(c.brightness);
        EXPECT_EQ(colourThrough(filter, c.in), bgra(c.out)) << c.brightness;
    }
}
