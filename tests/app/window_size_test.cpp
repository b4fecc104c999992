/*
 * Checks how the window's opening size is worked out and how the last size survives between
 * starts. The first test runs a table of screen areas and remembered sizes through the
 * calculation. The second writes to user defaults in a temporary home and reads back. Both meet in
 * the optional size, which is empty when nothing usable is stored.
 */
#include "app/window_size.h"

#include <gtest/gtest.h>

#include "platform/user_defaults.h"
#include "support/geometry_printers.h"
#include "support/temp_home.h"

namespace {

// Where the window opens, by the screen's free area (logical pixels) and the size left last time.
TEST(WindowSizeTest, OpensPhoneShapedWithinTheScreenAndNeverBelowAPhonesSize)
{
    struct Case {
        const char *what;
        QSize available;
        std::optional<QSize> remembered;
        QSize expected;
    };
    // Without a remembered size the height comes first: 90 % of 1050 is 945, and 9/16 of that is
    // 531.6, so 532. On 1280x1024 the width follows the rounded height: 922 gives 518.6, so 519.
    const Case cases[] = {
        {"a 1920x1080 desktop: 9:16 at 90 % of the free height", {1920, 1050}, {}, {532, 945}},
        {"a 1280x1024 screen", {1280, 1024}, {}, {519, 922}},
        {"1280x1024 at scale 2 (640x512): a phone's width, on the screen whole", {640, 512}, {},
         {360, 512}},
        {"a screen narrower than 9:16: the width decides", {400, 1200}, {}, {360, 640}},
        {"a tall narrow screen", {600, 1400}, {}, {540, 960}},
        {"no screen known", {}, {}, {360, 640}},
        {"the size left last time", {1920, 1050}, QSize(1280, 800), {1280, 800}},
        {"a wide size left last time stays wide", {1280, 1024}, QSize(900, 500), {900, 500}},
        {"a remembered size larger than the screen is kept on it",
         {1280, 1024},
         QSize(1920, 1200),
         {1280, 1024}},
        {"a remembered size below a phone's side grows to it",
         {1920, 1050},
         QSize(200, 300),
         {360, 360}},
        {"a screen lower than a phone: the window stays on it", {640, 512}, QSize(1000, 900),
         {640, 512}},
        {"a screen below a phone's side still gets the side", {320, 300}, {}, {360, 360}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowSize::initial(c.available, c.remembered), c.expected) << c.what;
}

// The size is stored for the next start; what another program or an old version left there is
// not taken for a size.
TEST(WindowSizeTest, RemembersTheSizeAndIgnoresMalformedEntries)
{
    TempHome home;
    UserDefaults defaults;
    EXPECT_EQ(WindowSize::remembered(defaults), std::nullopt) << "nothing stored";
    WindowSize::remember(defaults, QSize(700, 1100));
    EXPECT_EQ(WindowSize::remembered(defaults), QSize(700, 1100));
    WindowSize::remember(defaults, QSize());
    EXPECT_EQ(WindowSize::remembered(defaults), QSize(700, 1100)) << "an empty size is not kept";
    // Each text replaces the valid entry under the same key, so it must be refused by itself.
    // 700x1100x2 begins with a good size: a reader that stops after two numbers fails here.
    for (const char *text :
         {"700", "700x", "x1100", "-700x1100", "0x1100", "700x1100x2", "abc", "999999x1"}) {
        defaults.setString(WindowSize::kKey, text);
        EXPECT_EQ(WindowSize::remembered(defaults), std::nullopt) << text;
    }
}

} // namespace
