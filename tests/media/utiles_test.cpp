#include <gtest/gtest.h>

#include <limits>

#include "media/utiles.h"

namespace {

TEST(Utiles, FormatsWholeElapsedSecondsAsClockText)
{
    struct Case {
        double seconds;
        const char *shortText;
        const char *longText;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, "00:00", "00:00:00"},
        {59.9, "00:59", "00:00:59"}, // the fraction is dropped, not rounded
        {61, "01:01", "00:01:01"},
        {3725, "62:05", "01:02:05"},
        {6000, "100:00", "01:40:00"}, // minutes are not limited
        {360000, "6000:00", "100:00:00"},
        {-0.5, "00:00", "00:00:00"}, // negative input is no time at all
        {-3725, "00:00", "00:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00", "00:00:00"},
        {inf, "00:00", "00:00:00"},
        {-inf, "00:00", "00:00:00"},
        {1e300, "153722867280912930:07", "2562047788015215:30:07"}, // held at the 64-bit limit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Utiles::formatShortDuration(c.seconds), c.shortText);
        EXPECT_EQ(Utiles::formatLongDuration(c.seconds), c.longText);
    }
}

} // namespace
