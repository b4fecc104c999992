/*
 * Checks that the app's home is NOCTERRA_HOME without its trailing slash, or else a nocterra
 * folder under XDG_DATA_HOME.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "platform/paths.h"

TEST(Paths, HomeFollowsNocterraHomeThenXdgDataHome)
{
    qputenv("NOCTERRA_HOME", "/tmp/nocterra-home/");
    EXPECT_EQ(paths::appHome(), "/tmp/nocterra-home");
    EXPECT_EQ(paths::documentsDir(), "/tmp/nocterra-home/Documents");
    EXPECT_EQ(paths::applicationSupportDir(), "/tmp/nocterra-home/Library/Application Support");

    qunsetenv("NOCTERRA_HOME");
    // Kept to put the variable back for later tests in the same process.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg-data");
    EXPECT_EQ(paths::appHome(), "/tmp/xdg-data/nocterra");
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}
