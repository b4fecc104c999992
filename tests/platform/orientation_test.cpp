/*
 * Pins the numbers of the device and interface orientation enums and the mapping from one to the
 * other. The landscape names are crossed between the two enums while the numbers agree, so casting
 * by number and matching by name give different results, and only the crossed names are right.
 */
#include "platform/orientation.h"

#include <gtest/gtest.h>

namespace {

TEST(OrientationTest, TheNumbersAreThePlatforms)
{
    EXPECT_EQ(int(DeviceOrientation::unknown), 0);
    EXPECT_EQ(int(DeviceOrientation::portrait), 1);
    EXPECT_EQ(int(DeviceOrientation::portraitUpsideDown), 2);
    EXPECT_EQ(int(DeviceOrientation::landscapeLeft), 3);
    EXPECT_EQ(int(DeviceOrientation::landscapeRight), 4);
    EXPECT_EQ(int(DeviceOrientation::faceUp), 5);
    EXPECT_EQ(int(DeviceOrientation::faceDown), 6);
    EXPECT_EQ(int(InterfaceOrientation::unknown), 0);
    EXPECT_EQ(int(InterfaceOrientation::portrait), 1);
    EXPECT_EQ(int(InterfaceOrientation::portraitUpsideDown), 2);
    // The reverse of the device enum's order: 3 is landscapeLeft for a device but landscapeRight
    // for an interface.
    EXPECT_EQ(int(InterfaceOrientation::landscapeRight), 3);
    EXPECT_EQ(int(InterfaceOrientation::landscapeLeft), 4);
}

TEST(OrientationTest, AnInterfaceReadsUprightOnTheDeviceHeldThatWay)
{
    struct Row {
        DeviceOrientation device;
        InterfaceOrientation interface;
        bool portraitShaped;
        const char *why;
    };
    const Row rows[] = {
        {DeviceOrientation::portrait, InterfaceOrientation::portrait, true, "upright"},
        {DeviceOrientation::portraitUpsideDown, InterfaceOrientation::portraitUpsideDown, true,
         "upside down"},
        {DeviceOrientation::landscapeLeft, InterfaceOrientation::landscapeRight, false,
         "home button on the right: the names swap, the number stays 3"},
        {DeviceOrientation::landscapeRight, InterfaceOrientation::landscapeLeft, false,
         "home button on the left: the names swap, the number stays 4"},
        {DeviceOrientation::faceUp, InterfaceOrientation::unknown, false, "lying face up"},
        {DeviceOrientation::faceDown, InterfaceOrientation::unknown, false, "lying face down"},
        {DeviceOrientation::unknown, InterfaceOrientation::unknown, false, "not known"},
    };
    // The mapped value goes on into isPortrait, which must also answer false for an unknown
    // interface: faceUp maps to unknown, and that does not count as portrait.
    for (const Row &row : rows) {
        EXPECT_EQ(interfaceOrientationFor(row.device), row.interface) << row.why;
        EXPECT_EQ(isPortrait(interfaceOrientationFor(row.device)), row.portraitShaped) << row.why;
    }
}

} // namespace
