#include <gtest/gtest.h>

#include "filter_test_support.h"

// (c − 127.5) · contrast + 127.5 on each colour channel, clamped; alpha untouched.
TEST(ContrastFilter, StretchesAboutMidGrey)
{
    struct Case {
        double contrast;
        cv::Scalar in, out;
    };
    const Case cases[] = {
        {1.5, {100, 150, 240, 3}, {86, 161, 255, 3}}, // 86.25, 161.25, clamped
        {0.5, {0, 100, 255, 3}, {64, 114, 191, 3}},   // 63.75, 113.75, 191.25
        {0.0, {0, 100, 255, 3}, {128, 128, 128, 3}},  // flat: 127.5 rounds to even 128
    };
    for (const Case &c : cases) {
        ContrastFilter filter;
        filter.setContrast(c.contrast);
        EXPECT_EQ(colourThrough(filter, c.in), bgra(c.out)) << c.contrast;
    }
}
