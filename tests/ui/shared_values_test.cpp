#include "ui/shared_values.h"

#include <gtest/gtest.h>

namespace {

// A flat or unknown reading was stored as the last orientation and turned photographs by 90
// degrees. Only readings that say how the device is held are kept.
TEST(SharedValuesTest, OnlyReadingsOfHowTheDeviceIsHeldAreKept)
{
    struct Row {
        DeviceOrientation reading;
        bool upsideDownAllowed;
        DeviceOrientation kept;
        const char *why;
    };
    using enum DeviceOrientation;
    const Row rows[] = {
        {landscapeLeft, false, landscapeLeft, "turned counter-clockwise"},
        {faceUp, false, landscapeLeft, "flat: the last one stays"},
        {faceDown, true, landscapeLeft, "flat: the last one stays"},
        {unknown, false, landscapeLeft, "unknown: the last one stays"},
        {portraitUpsideDown, false, landscapeLeft, "upside down where it is not allowed"},
        {landscapeRight, false, landscapeRight, "turned clockwise"},
        {portraitUpsideDown, true, portraitUpsideDown, "upside down where it is allowed"},
        {portrait, false, portrait, "upright"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const bool stored = shared_values::noteDeviceOrientation(row.reading,
                                                                 row.upsideDownAllowed);
        EXPECT_EQ(stored, row.reading == row.kept);
        EXPECT_EQ(shared_values::lastDeviceOrientation(), row.kept);
    }
}

} // namespace
