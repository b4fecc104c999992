// The gallery, the preview and the player as a keyboard-only user meets them: the app's real
// window on a private X display, driven by real key events only (Tab, arrows, Return, Space,
// Delete, Escape, Alt+Left), checking where the keyboard is and what the screens do.
#include <QQuickItem>
#include <QQuickWindow>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery/gallery_view_controller.h"
#include "gallery/preview_view_controller.h"
#include "support/event_loop.h"
#include "support/sample_media.h"
#include "ui/app_window_test.h"
#include "ui/window_driver.h"

namespace fs = std::filesystem;

namespace {

class GalleryKeysWindowTest : public GalleryButtonWindowTest {
protected:
    // The objectName of the item the keyboard is on ("" for an unnamed one, "none"); in the
    // grid, that of its current tile.
    QString focused() const
    {
        const QQuickItem *item = app->window().activeFocusItem();
        if (!item)
            return QStringLiteral("none");
        if (item->objectName() == "galleryGrid")
            return QStringLiteral("galleryTile%1").arg(item->property("currentIndex").toInt());
        if (item->objectName().isEmpty())
            return QString::fromLatin1(item->metaObject()->className());
        return item->objectName();
    }

    // Presses `key` and waits until the keyboard is on the item named `expected`.
    ::testing::AssertionResult keyTo(Qt::Key key, const QString &expected,
                                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (auto pressed = driver->key(key, modifiers); !pressed)
            return pressed;
        if (waitUntil([&] { return focused() == expected; }, kTimeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the keyboard is on '" << focused().toStdString()
                                             << "', not '" << expected.toStdString() << "'";
    }

    // Waits until the question `title` is open, its opening transition over: until then its
    // buttons move under the pointer.
    ::testing::AssertionResult waitForQuestion(const QString &title)
    {
        if (!waitUntil([&] { return app->dialogs.isShown() && app->dialogs.title() == title; },
                       kTimeout))
            return ::testing::AssertionFailure()
                   << "the dialog asks '" << app->dialogs.title().toStdString() << "'";
        const QObject *dialog = app->window().findChild<QObject *>(QStringLiteral("messageDialog"));
        if (!dialog || !waitUntil([&] { return dialog->property("opened").toBool(); }, kTimeout))
            return ::testing::AssertionFailure() << "the question does not open";
        return driver->waitForReachable("dialogButton0", kTimeout);
    }

    // Waits for the question `title`, then answers Cancel with a click and waits until it has
    // gone.
    ::testing::AssertionResult cancelQuestion(const QString &title)
    {
        if (auto asked = waitForQuestion(title); !asked)
            return asked;
        if (auto clicked = driver->click("dialogButton0"); !clicked)
            return clicked;
        if (!waitUntil([&] { return !app->dialogs.isShown(); }, kTimeout))
            return ::testing::AssertionFailure() << "the question stays";
        // Its closing transition over: until then its overlay takes the keys.
        if (!waitUntil([&] { return !overlayShown(); }, kTimeout))
            return ::testing::AssertionFailure() << "the question's overlay stays";
        return ::testing::AssertionSuccess();
    }

    // From the camera screen to the gallery, by the keyboard: the gallery button opens the
    // preview over a gallery, Escape leaves it for the gallery.
    ::testing::AssertionResult openGallery()
    {
        if (auto clicked = driver->click("galleryButton"); !clicked)
            return clicked;
        if (auto stack = waitForStack({"root", "gallery", "preview"}); !stack)
            return stack;
        if (auto pressed = driver->key(Qt::Key_Escape); !pressed)
            return pressed;
        return waitForStack({"root", "gallery"});
    }

    GalleryViewController *gallery() const { return settledTop<GalleryViewController>(); }
    PreviewViewController *preview() const { return settledTop<PreviewViewController>(); }
};

} // namespace

// Tab reaches back, then the grid on its first tile; the arrows move from tile to tile, Return
// opens one; Shift+Space starts a selection, Space checks more, Tab then passes the trash
// button; Delete asks about the checked tiles; Escape ends the selection, then leaves.
TEST_F(GalleryKeysWindowTest, TheGridIsWorkedWithTabArrowsReturnSpaceDeleteAndEscape)
{
    const std::vector<std::string> paths = keepPhotos(6);
    ASSERT_TRUE(openGallery());
    ASSERT_TRUE(driver->waitForReachable("galleryTile5", kTimeout));

    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryBack"));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryTile0"));
    EXPECT_TRUE(driver->reachable(driver->find("galleryFocus0"))) << "the ring shows where";
    ASSERT_TRUE(keyTo(Qt::Key_Right, "galleryTile1"));
    ASSERT_TRUE(keyTo(Qt::Key_Down, "galleryTile5")); // four to a row
    ASSERT_TRUE(keyTo(Qt::Key_Left, "galleryTile4"));
    ASSERT_TRUE(keyTo(Qt::Key_Backtab, "galleryBack"));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryTile4")) << "the grid keeps its tile";

    ASSERT_TRUE(driver->key(Qt::Key_Return));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    ASSERT_TRUE(waitForText("previewTitle", "5 of 6"));
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));

    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryBack"));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryTile4"));
    ASSERT_TRUE(driver->key(Qt::Key_Space, Qt::ShiftModifier));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck4", kTimeout)) << "a selection starts";
    ASSERT_TRUE(keyTo(Qt::Key_Up, "galleryTile0"));
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(driver->waitForReachable("galleryCheck0", kTimeout));
    EXPECT_EQ(gallery()->checkedIndexes(), std::vector<int>({4, 0}));
    ASSERT_TRUE(keyTo(Qt::Key_Backtab, "galleryTrash"));
    ASSERT_TRUE(keyTo(Qt::Key_Backtab, "galleryBack"));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryTrash"));

    ASSERT_TRUE(driver->key(Qt::Key_Delete));
    ASSERT_TRUE(cancelQuestion("Delete 2 items?"));
    for (const std::string &path : paths)
        EXPECT_TRUE(fs::exists(path)) << "Cancel keeps " << path;

    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return gallery() && !gallery()->isSelecting(); }, kTimeout))
        << "Escape ends the selection first";
    EXPECT_EQ(navigation().identifiers(), QStringList({"root", "gallery"}));
    EXPECT_FALSE(driver->reachable(driver->find("galleryCheck0")));
    ASSERT_TRUE(driver->key(Qt::Key_Left, Qt::AltModifier));
    ASSERT_TRUE(waitForStack({"root"})) << "then Alt+Left leaves";
}

// Without a selection Delete asks about the tile the keyboard is on.
TEST_F(GalleryKeysWindowTest, DeleteAsksAboutTheTileOfTheKeyboard)
{
    const std::vector<std::string> paths = keepPhotos(3);
    ASSERT_TRUE(openGallery());
    ASSERT_TRUE(driver->waitForReachable("galleryTile2", kTimeout));
    ASSERT_TRUE(driver->key(Qt::Key_Delete));
    waitForFrames(5);
    EXPECT_FALSE(app->dialogs.isShown()) << "the keyboard is on no tile";
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryBack"));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryTile0"));
    ASSERT_TRUE(keyTo(Qt::Key_Right, "galleryTile1"));
    ASSERT_TRUE(driver->key(Qt::Key_Delete));
    ASSERT_TRUE(cancelQuestion("Delete this item?"));
    EXPECT_TRUE(fs::exists(paths[1]));
    ASSERT_TRUE(keyTo(Qt::Key_Right, "galleryTile2")) << "the keyboard is back on the grid";
}

// In the preview Tab passes back, edit, share and delete; Right and Left page; Delete asks about
// the page shown, and Escape dismisses the question before anything else; the share sheet takes
// Tab and closes with Escape or Alt+Left before the preview goes back.
TEST_F(GalleryKeysWindowTest, ThePreviewIsWorkedWithTabArrowsDeleteAndEscape)
{
    const std::vector<std::string> paths = keepPhotos(3);
    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    ASSERT_TRUE(waitForText("previewTitle", "1 of 3"));

    for (const char *control : {"previewBack", "previewEdit", "previewShare", "previewDelete"})
        ASSERT_TRUE(keyTo(Qt::Key_Tab, control));
    ASSERT_TRUE(keyTo(Qt::Key_Backtab, "previewShare"));
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    ASSERT_TRUE(waitForText("previewTitle", "2 of 3"));
    ASSERT_TRUE(driver->key(Qt::Key_Delete));
    ASSERT_TRUE(waitForQuestion("Delete this item?"));
    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return !app->dialogs.isShown() && !overlayShown(); }, kTimeout))
        << "Escape dismisses the question";
    EXPECT_EQ(navigation().identifiers(), QStringList({"root", "gallery", "preview"}))
        << "before the preview goes back";
    EXPECT_TRUE(fs::exists(paths[1]));
    ASSERT_TRUE(driver->key(Qt::Key_Delete));
    ASSERT_TRUE(cancelQuestion("Delete this item?"));
    EXPECT_TRUE(fs::exists(paths[1]));
    ASSERT_TRUE(driver->key(Qt::Key_Left));
    ASSERT_TRUE(waitForText("previewTitle", "1 of 3"))
        << "the keys page again after the question; the keyboard is on " << focused().toStdString();

    // The share sheet: Space on Share opens it, Tab stays in it, Escape and Alt+Left close it.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        SCOPED_TRACE(modifiers == Qt::NoModifier ? "Escape" : "Alt+Left");
        ASSERT_TRUE(waitUntil([&] { return preview() != nullptr; }, kTimeout));
        if (focused() != "previewShare") {
            ASSERT_TRUE(keyTo(Qt::Key_Tab, "previewShare"));
        }
        ASSERT_TRUE(driver->key(Qt::Key_Space));
        ASSERT_TRUE(driver->waitForReachable("shareCopy", kTimeout));
        std::set<QString> reached;
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(driver->key(Qt::Key_Tab));
            reached.insert(focused());
        }
        EXPECT_EQ(reached, (std::set<QString>{"shareOpenWith", "shareCopy", "shareShowInFolder",
                                              "shareCancel"}))
            << "Tab stays in the sheet";
        ASSERT_TRUE(
            driver->key(modifiers == Qt::NoModifier ? Qt::Key_Escape : Qt::Key_Left, modifiers));
        ASSERT_TRUE(waitUntil([&] { return !preview()->shareSheet()->isPresented(); }, kTimeout));
        ASSERT_TRUE(
            waitUntil([&] { return !driver->reachable(driver->find("shareCopy")); }, kTimeout));
        EXPECT_EQ(navigation().identifiers(), QStringList({"root", "gallery", "preview"}))
            << "the sheet closes first";
    }
    ASSERT_TRUE(driver->key(Qt::Key_Left, Qt::AltModifier));
    ASSERT_TRUE(waitForStack({"root", "gallery"}));
}

// With the player open Space pauses and plays, Left and Right move playback instead of paging,
// Delete deletes nothing, Tab stays on the player's controls; Escape closes it, and Left and
// Right page the preview again.
TEST_F(GalleryKeysWindowTest, ThePlayersKeysDoNotReachThePreviewBelow)
{
    const std::string clip = app->home.scratch() + "/clip.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, 20.0, false));
    const auto video = app->files.saveVideo(clip);
    ASSERT_TRUE(video);
    keepPhotos(1); // the newer: the preview opens on it
    ASSERT_TRUE(driver->click("galleryButton"));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    ASSERT_TRUE(waitForText("previewTitle", "2 of 2"));
    ASSERT_TRUE(driver->waitForReachable("previewPlay1", kTimeout));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "previewBack"));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "previewPlay1")) << "edit is hidden on a video";
    PlayerViewController &player = *preview()->player();
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }, kTimeout))
        << "message \"" << player.message().toStdString() << "\"";

    ASSERT_TRUE(driver->key(Qt::Key_Space));
    EXPECT_TRUE(waitUntil([&] { return !player.isPlaying(); }, kTimeout)) << "Space pauses";
    const qint64 before = player.position();
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    EXPECT_TRUE(waitUntil(
        [&] { return player.position() >= before + PlayerViewController::kSeekStep - 500; },
        kTimeout))
        << "Right moves playback on: " << before << " to " << player.position();
    ASSERT_TRUE(driver->key(Qt::Key_Right));
    ASSERT_TRUE(driver->key(Qt::Key_Left));
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::abs(player.position() - (before + PlayerViewController::kSeekStep)) < 500;
        },
        kTimeout))
        << "Left moves it back: " << player.position();
    ASSERT_TRUE(driver->key(Qt::Key_Delete));
    waitForFrames(5);
    EXPECT_FALSE(app->dialogs.isShown()) << "Delete does not reach the preview";
    EXPECT_EQ(preview()->currentIndex(), 1) << "the pager did not move";
    EXPECT_EQ(textOf("previewTitle"), "2 of 2");
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    EXPECT_TRUE(waitUntil([&] { return player.isPlaying(); }, kTimeout)) << "Space plays";

    // The position slider takes the keyboard once GStreamer says the file can be sought, which
    // it may say only a moment after playback starts.
    const QObject *position = app->window().findChild<QObject *>(QStringLiteral("playerPosition"));
    ASSERT_TRUE(position);
    ASSERT_TRUE(waitUntil([&] { return position->property("enabled").toBool(); }, kTimeout))
        << "the clip can be sought";
    std::set<QString> reached;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(driver->key(Qt::Key_Tab));
        reached.insert(focused());
    }
    EXPECT_EQ(reached, (std::set<QString>{"playerClose", "playerPlayPause", "playerPosition"}))
        << "Tab stays on the player";

    ASSERT_TRUE(driver->key(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return !player.isPresented(); }, kTimeout));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(navigation().identifiers(), QStringList({"root", "gallery", "preview"}))
        << "Escape closes the player first";
    ASSERT_TRUE(driver->key(Qt::Key_Left));
    ASSERT_TRUE(waitForText("previewTitle", "1 of 2")) << "the keys page again";
    EXPECT_TRUE(fs::exists(*video));
}

// The arrows scroll the grid along: the tile the keyboard moves to is on the screen.
TEST_F(GalleryKeysWindowTest, TheArrowsScrollTheGridToTheirTile)
{
    keepPhotos(44);
    ASSERT_TRUE(openGallery());
    ASSERT_TRUE(driver->waitForReachable("galleryTile0", kTimeout));
    EXPECT_FALSE(driver->reachable(driver->find("galleryTile40"))) << "below the screen at first";
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryBack"));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryTile0"));
    for (int row = 1; row <= 10; ++row)
        ASSERT_TRUE(keyTo(Qt::Key_Down, QStringLiteral("galleryTile%1").arg(4 * row)));
    ASSERT_TRUE(driver->waitForReachable("galleryTile40", kTimeout));
    const QQuickItem *grid = driver->find("galleryGrid");
    const QQuickItem *tile = driver->find("galleryTile40");
    EXPECT_TRUE(waitUntil([&] { return driver->sceneRect(grid).contains(driver->sceneRect(tile)); },
                          kTimeout))
        << "wholly inside the grid: " << driver->sceneRect(tile).bottom() << " below "
        << driver->sceneRect(grid).bottom();
    ASSERT_TRUE(driver->key(Qt::Key_Return));
    ASSERT_TRUE(waitForStack({"root", "gallery", "preview"}));
    EXPECT_TRUE(waitForText("previewTitle", "41 of 44"));
}

// A 1920 × 1080 window shows twelve columns of phone-sized tiles, and Down moves a whole row of
// them.
TEST_F(GalleryKeysWindowTest, AWideWindowShowsMoreColumnsAndDownMovesAWholeRow)
{
    keepPhotos(30);
    ASSERT_TRUE(openGallery());
    app->window().resize(1920, 1080);
    ASSERT_TRUE(waitUntil([&] {
        return gallery() && gallery()->collectionView()->columns() == 12 &&
               driver->reachable(driver->find("galleryTile11")) &&
               driver->reachable(driver->find("galleryTile29"));
    }, kTimeout)) << "columns " << (gallery() ? gallery()->collectionView()->columns() : 0);
    const QRectF first = driver->sceneRect(driver->find("galleryTile0"));
    const QRectF last = driver->sceneRect(driver->find("galleryTile11"));
    EXPECT_NEAR(first.width(), 1920.0 / 12 - GalleryViewController::kTileInset, 1);
    EXPECT_EQ(last.top(), first.top()) << "one row";
    EXPECT_NEAR(last.right(), 1920, 1) << "to the window's right edge";
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryBack"));
    ASSERT_TRUE(keyTo(Qt::Key_Tab, "galleryTile0"));
    ASSERT_TRUE(keyTo(Qt::Key_Down, "galleryTile12"));
    ASSERT_TRUE(keyTo(Qt::Key_Down, "galleryTile24"));
}
