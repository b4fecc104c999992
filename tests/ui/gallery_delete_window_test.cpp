// Deleting in the gallery and the preview as a user does it: the app's real window on a private
// X display, real clicks, taps and long presses on the controls found by their objectName. The
// question comes first, Cancel keeps everything, Delete moves the files to the trash, and the
// notice's Undo brings them back on the screen.
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery/gallery_view_controller.h"
#include "gallery/preview_view_controller.h"
#include "support/event_loop.h"
#include "ui/app_window_test.h"
#include "ui/window_driver.h"

namespace fs = std::filesystem;

namespace {

class GalleryDeleteWindowTest : public GalleryButtonWindowTest {
protected:
    // Waits until the dialog on show asks `title`.
    ::testing::AssertionResult waitForQuestion(const QString &title) const
    {
        if (waitUntil([&] { return app->dialogs.isShown() && app->dialogs.title() == title; },
                      kTimeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the dialog asks " << app->dialogs.title().toStdString();
    }

    // Answers the open question with its button `index` (0 Cancel, 1 Delete) once it is shown.
    ::testing::AssertionResult answer(int index)
    {
        if (!overlay())
            return ::testing::AssertionFailure() << "the window has no overlay";
        // Opened, its opening transition over: until then its buttons move under the pointer
        // and a click may land on the other one.
        const QObject *dialog = app->window().findChild<QObject *>(QStringLiteral("messageDialog"));
        if (!dialog || !waitUntil([&] { return dialog->property("opened").toBool(); }, kTimeout))
            return ::testing::AssertionFailure() << "the question does not open";
        const QString button = QStringLiteral("dialogButton%1").arg(index);
        if (auto shown = driver->waitForReachable(button, kTimeout); !shown)
            return shown;
        if (auto clicked = driver->click(button); !clicked)
            return clicked;
        // Closed, and its closing transition over: until then its scrim takes the presses.
        if (!waitUntil([&] { return !app->dialogs.isShown() && !overlayShown(); }, kTimeout))
            return ::testing::AssertionFailure() << "the question stays";
        return ::testing::AssertionSuccess();
    }

    GalleryViewController *gallery() const { return settledTop<GalleryViewController>(); }
};

} // namespace

// In the preview: Cancel keeps the photograph; Delete takes it away and shows the next page;
// Undo brings it back on its page.
TEST_F(GalleryDeleteWindowTest, PreviewDeleteAsksAndUndoBringsThePhotoBack)
{
    const std::vector<std::string> paths = keepPhotos(3);
    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    ASSERT_TRUE(waitForText("previewTitle", "1 of 3"));

    ASSERT_TRUE(driver->click("previewDelete"));
    ASSERT_TRUE(waitForQuestion("Delete this item?"));
    ASSERT_TRUE(answer(0));
    EXPECT_TRUE(fs::exists(paths[0])) << "Cancel deletes nothing";
    EXPECT_EQ(textOf("previewTitle"), "1 of 3");
    EXPECT_FALSE(driver->reachable(driver->find("galleryUndo")));

    ASSERT_TRUE(driver->click("previewDelete"));
    ASSERT_TRUE(waitForQuestion("Delete this item?"));
    ASSERT_TRUE(answer(1));
    ASSERT_TRUE(waitForText("previewTitle", "1 of 2"));
    EXPECT_FALSE(fs::exists(paths[0]));
    ASSERT_TRUE(driver->waitForReachable("galleryUndo", kTimeout));
    EXPECT_EQ(textOf("galleryNoticeText"), "Deleted");
    ASSERT_TRUE(driver->click("galleryUndo"));
    ASSERT_TRUE(waitForText("previewTitle", "1 of 3"));
    EXPECT_TRUE(fs::exists(paths[0]));
    EXPECT_TRUE(
        waitUntil([&] { return !driver->reachable(driver->find("galleryUndo")); }, kTimeout));
}

// In the grid: the trash button asks once for the checked tiles, Delete takes them away, Undo
// brings them back; Back during a selection only ends the selection.
TEST_F(GalleryDeleteWindowTest, GridDeleteAsksOnceAndUndoBringsTheTilesBack)
{
    const std::vector<std::string> paths = keepPhotos(4);
    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    ASSERT_TRUE(driver->waitForReachable("previewBack", kTimeout));
    ASSERT_TRUE(driver->click("previewBack"));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));
    ASSERT_TRUE(driver->waitForReachable("galleryTile3", kTimeout));

    driver->longPress(driver->centre(driver->find("galleryTile0")));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck0", kTimeout));
    ASSERT_TRUE(driver->click("galleryBack"));
    ASSERT_TRUE(
        waitUntil([&] { return !driver->reachable(driver->find("galleryCheck0")); }, kTimeout));
    EXPECT_EQ(navigation().identifiers(), QStringList({"root", "gallery"}))
        << "back ends the selection first";
    EXPECT_FALSE(driver->reachable(driver->find("galleryTrash")));

    // So does the Escape or Back key.
    driver->longPress(driver->centre(driver->find("galleryTile3")));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck3", kTimeout));
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return !driver->reachable(driver->find("galleryCheck3")); },
                          kTimeout));
    EXPECT_EQ(navigation().identifiers(), QStringList({"root", "gallery"}));
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);

    driver->longPress(driver->centre(driver->find("galleryTile1")));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck1", kTimeout));
    ASSERT_TRUE(driver->tap("galleryTile2"));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck2", kTimeout));
    ASSERT_TRUE(driver->click("galleryTrash"));
    ASSERT_TRUE(waitForQuestion("Delete 2 items?"));
    ASSERT_TRUE(answer(1));
    ASSERT_TRUE(waitUntil([&] { return app->files.allMediaFiles().size() == 2; }, kTimeout));
    EXPECT_FALSE(fs::exists(paths[1]));
    EXPECT_FALSE(fs::exists(paths[2]));
    EXPECT_FALSE(app->dialogs.isShown()) << "asked once";

    ASSERT_TRUE(driver->waitForReachable("galleryUndo", kTimeout));
    ASSERT_TRUE(driver->click("galleryUndo"));
    ASSERT_TRUE(waitUntil([&] { return app->files.allMediaFiles() == paths; }, kTimeout))
        << app->files.allMediaFiles().size();
    ASSERT_TRUE(driver->waitForReachable("galleryTile3", kTimeout));
    ASSERT_TRUE(gallery());
    EXPECT_EQ(gallery()->galleryItems().size(), 4u);
}
