/*
 * Stores strings through the shared UserDefaults object inside a temporary home and reads them
 * back, also from a second object, from several threads and after the home has changed. Each test
 * makes its own TempHome first, which keeps the real user's settings out of it.
 */
#include <gtest/gtest.h>

#include <QThreadPool>

#include <filesystem>
#include <string>

#include "platform/user_defaults.h"
#include "support/temp_home.h"

namespace {

TEST(UserDefaults, KeepsStringsInTheUsersConfigFolderForLaterLaunches)
{
    TempHome home;
    UserDefaults &defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey("1702650000.5.jpeg"), std::nullopt);
    ASSERT_TRUE(defaults.setString("1702650000.5.jpeg", "A1-B2"));
    ASSERT_TRUE(defaults.setString("1702650000.5.jpeg", "C3"));
    EXPECT_EQ(defaults.filePath(), home.home() + "/.config/nocterra/nocterra.conf");
    EXPECT_TRUE(std::filesystem::exists(defaults.filePath()));
    // A separate object sees the second value, so the later write replaced the first one.
    EXPECT_EQ(UserDefaults().stringForKey("1702650000.5.jpeg"), "C3");
}

TEST(UserDefaults, FollowsAChangedEnvironment)
{
    std::string first;
    {
        TempHome home;
        UserDefaults::standard().setString("key", "first home");
        first = UserDefaults::standard().filePath();
    }
    TempHome other;
    // The shared object outlives the first home, so it has to work out its path again instead of
    // keeping the old one.
    EXPECT_NE(UserDefaults::standard().filePath(), first);
    EXPECT_EQ(UserDefaults::standard().stringForKey("key"), std::nullopt);
}

TEST(UserDefaults, WritesFromManyThreadsAllLand)
{
    TempHome home;
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (int i = 0; i < 12; ++i)
        pool.start([i] { UserDefaults::standard().setString("k" + std::to_string(i), "v"); });
    // Twelve writes share four threads; one that saved a stale copy of the settings would lose
    // another's key.
    pool.waitForDone();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(UserDefaults::standard().stringForKey("k" + std::to_string(i)), "v") << i;
}

TEST(UserDefaults, UnwritableFileIsReportedNotHidden)
{
    TempHome home;
    // A folder where the file should be.
    std::filesystem::create_directories(UserDefaults::standard().filePath());
    EXPECT_FALSE(UserDefaults::standard().setString("key", "value"));
}

} // namespace
