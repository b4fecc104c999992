#include "app/app_delegate.h"

#include <gtest/gtest.h>

namespace {

TEST(AppDelegateTest, AllowsPortraitOnlyAtStart)
{
    AppDelegate delegate;
    EXPECT_EQ(delegate.orientation(), 2);
    EXPECT_EQ(delegate.orientation(), ApplicationDelegate::kPortrait);
}

// Screens write their mask as they appear: all four (30) on the gallery, portrait (2) again on
// the camera screen. Each change is announced once; the same mask again is no change.
TEST(AppDelegateTest, FollowsTheLastMaskWrittenAndAnnouncesEachChange)
{
    AppDelegate delegate;
    int changes = 0;
    QObject::connect(&delegate, &AppDelegate::orientationChanged, [&] { ++changes; });

    delegate.setOrientation(ApplicationDelegate::kAll);
    EXPECT_EQ(delegate.orientation(), 30);
    delegate.setOrientation(30);
    EXPECT_EQ(changes, 1);
    delegate.setOrientation(ApplicationDelegate::kPortrait);
    EXPECT_EQ(delegate.orientation(), 2);
    EXPECT_EQ(changes, 2);
    // Bits the platform does not define are dropped.
    delegate.setOrientation(1 | ApplicationDelegate::kLandscapeLeft | 64);
    EXPECT_EQ(delegate.orientation(), 16);
}

TEST(AppDelegateTest, InstalledDelegateIsTheOneScreensReachUntilItGoes)
{
    {
        AppDelegate delegate;
        ApplicationDelegate::install(&delegate);
        ASSERT_EQ(ApplicationDelegate::current(), &delegate);
        ApplicationDelegate::current()->setOrientation(ApplicationDelegate::kAll);
        EXPECT_EQ(delegate.orientation(), 30);
    }
    EXPECT_EQ(ApplicationDelegate::current(), nullptr);
}

} // namespace
