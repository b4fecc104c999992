/*
 * Sends one-colour pictures through a monochrome filter and compares an output pixel with
 * hand-worked bytes, then checks that set values read back exactly.
 */
#include <gtest/gtest.h>

#include "filter_test_support.h"

// Y · tint mixed with the original by the intensity, Y = 0.2125 R + 0.7154 G + 0.0721 B.
TEST(MonochromeFilter, TintsTheLuminance)
{
    struct Case {
        const char *what;
        MonochromeFilter::Color tint;
        double intensity;
        cv::Scalar in, out;
    };
    // Tints are R, G, B, A but pictures B, G, R, A, so red is {0, 0, 255} and its green becomes
    // 0.2125 · 255 = 54.19 → 54.
    const Case cases[] = {
        {"green tint of white is pure green",
         {0, 1, 0, 1},
         1.0,
         {255, 255, 255, 255},
         {0, 255, 0, 255}},
        {"green tint of red is dark green", {0, 1, 0, 1}, 1.0, {0, 0, 255, 255}, {0, 54, 0, 255}},
        // Y = 0.2125·200 + 0.7154·100 + 0.0721·50 = 117.645
        {"a half tint mixes", {1, 0.5, 0, 1}, 0.5, {50, 100, 200, 80}, {25, 79, 159, 80}},
        {"alpha of the picture stays", {0, 1, 0, 0}, 1.0, {10, 10, 10, 33}, {0, 10, 0, 33}},
    };
    for (const Case &c : cases) {
        MonochromeFilter filter;
        filter.setColor(c.tint);
        filter.setIntensity(c.intensity);
        // Half tint: green 0.5 · 100 + 0.5 · 0.5 · 117.645 = 79.41 → 79.
        EXPECT_EQ(colourThrough(filter, c.in), bgra(c.out)) << c.what;
    }
}

TEST(MonochromeFilter, ColourAndIntensityAreKept)
{
    MonochromeFilter filter;
    filter.setColor(0.0, 1.0, 0.0, 1.0);
    filter.setIntensity(0.25);
    // The parentheses keep the macro from splitting the braced colour at its commas.
    EXPECT_EQ(filter.color(), (MonochromeFilter::Color{0.0, 1.0, 0.0, 1.0}));
    EXPECT_EQ(filter.intensity(), 0.25);
    EXPECT_FALSE(filter.isNeutral());
}
