// Damaged kept files as a user meets them in the app's real window on a private X display: the
// tile is marked, the preview's page says what cannot be done and offers delete, not edit or
// play.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "media/file_utility.h"
#include "support/event_loop.h"
#include "ui/app_window_test.h"
#include "ui/window_driver.h"

namespace fs = std::filesystem;

namespace {

class GalleryDamagedWindowTest : public GalleryButtonWindowTest {
protected:
    // Puts a file `name` that is no picture and no movie into the media folder, as a
    // broken disk or a cut copy leaves one.
    std::string keepDamaged(const std::string &name)
    {
        const std::string path = FileUtility::shared().mediaFolderURL().value_or("") + "/" + name;
        std::ofstream(path) << "not a picture, not a movie";
        return path;
    }
};

} // namespace

TEST_F(GalleryDamagedWindowTest, ADamagedPhotoOrVideoSaysSoAndOffersDeleteButNoEditOrPlay)
{
    keepDamaged("1800000000.0.m4v");
    const std::string photo = keepDamaged("1800000001.0.jpeg"); // the newest
    ASSERT_TRUE(driver->waitForReachable("galleryButton", kTimeout));
    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));

    ASSERT_TRUE(driver->waitForReachable("previewDamaged0", kTimeout));
    EXPECT_EQ(textOf("previewDamaged0"), "This photo cannot be shown");
    EXPECT_TRUE(driver->reachable(driver->find("previewDelete")));
    EXPECT_TRUE(
        waitUntil([&] { return !driver->reachable(driver->find("previewEdit")); }, kTimeout))
        << "no edit for a photo that cannot be shown";
    EXPECT_FALSE(driver->reachable(driver->find("previewShare")));

    driver->drag(driver->centre(driver->find("previewPager")) + QPointF(150, 0),
                 driver->centre(driver->find("previewPager")) - QPointF(150, 0));
    ASSERT_TRUE(driver->waitForReachable("previewDamaged1", kTimeout));
    EXPECT_EQ(textOf("previewDamaged1"), "This video cannot be played");
    EXPECT_FALSE(driver->reachable(driver->find("previewPlay1")));
    EXPECT_FALSE(driver->reachable(driver->find("previewEdit")));

    ASSERT_TRUE(driver->click("previewBack"));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));
    ASSERT_TRUE(driver->waitForReachable("galleryDamaged0", kTimeout));
    ASSERT_TRUE(driver->waitForReachable("galleryDamaged1", kTimeout));
    EXPECT_TRUE(fs::exists(photo));
}
