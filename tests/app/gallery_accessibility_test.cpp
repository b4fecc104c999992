// The gallery, the preview and the player as a screen reader meets them: the app's real window on
// a private display, its accessible tree read and worked through AT-SPI with pyatspi, as Orca
// does.
#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core/mat.hpp>

#include "app/app_scene.h"
#include "app/scene_delegate.h"
#include "gallery/gallery_view_controller.h"
#include "gallery/item_title.h"
#include "gallery/preview_view_controller.h"
#include "media/file_controller.h"
#include "support/accessibility_bus.h"
#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/sample_media.h"
#include "support/temp_home.h"
#include "ui/navigation_controller.h"

namespace {

using namespace std::chrono_literals;

// The first showing node named `name` in `tree`; null when there is none.
const AccessibleNode *showing(const std::vector<AccessibleNode> &tree, const std::string &name)
{
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const AccessibleNode &node) {
        return node.name == name && node.has("showing");
    });
    return found == tree.end() ? nullptr : &*found;
}

bool canDo(const AccessibleNode &node, const std::string &action)
{
    return std::find(node.actions.begin(), node.actions.end(), action) != node.actions.end();
}

// A screen reader's user opens the gallery, opens a video from it, plays it, and deletes it,
// all through the accessible actions, finding every control by the name the tree gives it; on
// the way, tiles and pages say which item they are, the player's controls and the share sheet's
// entries have names, roles and actions, a selection shows as checked, and the notice after the
// deletion is a notification.
TEST(GalleryAccessibilityTest, AScreenReaderUserBrowsesPlaysAndDeletes)
{
    if (!isRerunChild()) {
        rerunThisTestWithAccessibilityBus(240s);
        return;
    }
    TempHome home;
    AppScene app;
    SceneDelegate &scene = *app.scene;
    FileController &files = FileController::shared();
    const std::string clip = home.scratch() + "/clip.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, 10.0, false));
    const std::optional<std::string> video = files.saveVideo(clip);
    ASSERT_TRUE(video);
    const std::optional<std::string> photo =
        files.savePhoto(sample::jpeg(cv::Mat(120, 160, CV_8UC3, cv::Scalar(40, 90, 160))));
    ASSERT_TRUE(photo);
    const std::string photoName = ItemTitle::title(*photo, GalleryItemType::image).toStdString();
    const std::string videoDate = ItemTitle::title(*video, GalleryItemType::video).toStdString();

    ASSERT_TRUE(scene.connectScene());
    NavigationController &navigator = *scene.navigator();
    const auto settledOn = [&](const QStringList &stack) -> ::testing::AssertionResult {
        if (waitUntil(
                [&] { return !navigator.isTransitioning() && navigator.identifiers() == stack; },
                20s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the stack holds " << navigator.identifiers().join(", ").toStdString();
    };
    ASSERT_TRUE(settledOn({"root"}));
    const qint64 pid = QCoreApplication::applicationPid();
    std::string error;
    const auto press = [&](const std::string &name, const std::string &action = "Press") {
        return doAccessibleAction(pid, name, action, error);
    };
    const auto tree = [&] {
        std::optional<std::vector<AccessibleNode>> nodes = readAccessibleTree(pid, error);
        EXPECT_TRUE(nodes) << error;
        return nodes.value_or(std::vector<AccessibleNode>());
    };

    // The gallery button opens the newest item over the gallery; Back leads to the gallery.
    std::vector<AccessibleNode> nodes;
    ASSERT_TRUE(waitUntil(
        [&] {
            nodes = tree();
            return showing(nodes, "Your photos and videos") != nullptr;
        },
        20s))
        << describeShowing(nodes);
    ASSERT_TRUE(press("Your photos and videos")) << error;
    ASSERT_TRUE(settledOn({"root", "gallery", "preview"}));
    nodes = tree();
    const AccessibleNode *page = showing(nodes, photoName + ", 1 of 2");
    ASSERT_NE(page, nullptr) << describeShowing(nodes);
    EXPECT_EQ(page->role, "image");
    EXPECT_EQ(showing(nodes, "Video, 0:10"), nullptr) << "the gallery below is not showing";
    ASSERT_TRUE(press("Back")) << error;
    ASSERT_TRUE(settledOn({"root", "gallery"}));

    // The tiles: a button per item, named by what it is and when or how long.
    ASSERT_TRUE(waitUntil(
        [&] {
            nodes = tree();
            return showing(nodes, "Video, 0:10") && showing(nodes, photoName);
        },
        20s))
        << describeShowing(nodes);
    for (const std::string &name : {photoName, std::string("Video, 0:10")}) {
        const AccessibleNode *tile = showing(nodes, name);
        EXPECT_EQ(tile->role, "push button") << name;
        EXPECT_TRUE(canDo(*tile, "Press")) << name;
        EXPECT_TRUE(canDo(*tile, "Toggle")) << name << ": a long press";
        EXPECT_FALSE(tile->has("checked")) << name;
    }

    // Its toggle starts a selection: the tiles read as check boxes, the toggled one checked.
    ASSERT_TRUE(press(photoName, "Toggle")) << error;
    ASSERT_TRUE(waitUntil(
        [&] {
            nodes = tree();
            const AccessibleNode *tile = showing(nodes, photoName);
            return tile && tile->role == "check box" && tile->has("checked");
        },
        20s))
        << describeShowing(nodes);
    const AccessibleNode *other = showing(nodes, "Video, 0:10");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->role, "check box");
    EXPECT_FALSE(other->has("checked"));
    ASSERT_NE(showing(nodes, "Delete the selected items"), nullptr) << describeShowing(nodes);
    ASSERT_TRUE(press("Clear the selection")) << error;
    auto *gallery = qobject_cast<GalleryViewController *>(navigator.topScreen());
    ASSERT_NE(gallery, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !gallery->isSelecting(); }));

    // The video opens on its page and plays from its play control.
    ASSERT_TRUE(press("Video, 0:10")) << error;
    ASSERT_TRUE(settledOn({"root", "gallery", "preview"}));
    auto *preview = qobject_cast<PreviewViewController *>(navigator.topScreen());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] {
            nodes = tree();
            return showing(nodes, videoDate + ", 2 of 2") && showing(nodes, "Play");
        },
        20s))
        << describeShowing(nodes);
    ASSERT_TRUE(press("Play")) << error;
    PlayerViewController &player = *preview->player();
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }, 20s))
        << player.message().toStdString();

    // The player's controls; the preview's below it are not showing while it covers them.
    ASSERT_TRUE(waitUntil(
        [&] {
            nodes = tree();
            return showing(nodes, "Pause") && !showing(nodes, "Delete");
        },
        20s))
        << describeShowing(nodes);
    for (const std::string name : {"Pause", "Close"}) {
        EXPECT_EQ(showing(nodes, name)->role, "push button") << name;
        EXPECT_TRUE(canDo(*showing(nodes, name), "Press")) << name;
    }
    const AccessibleNode *position = showing(nodes, "Position");
    ASSERT_NE(position, nullptr) << describeShowing(nodes);
    EXPECT_EQ(position->role, "slider");
    EXPECT_TRUE(position->description.ends_with(" of 0:10")) << position->description;
    ASSERT_TRUE(position->value);
    EXPECT_GE(*position->value, 0.0);
    EXPECT_LE(*position->value, 10.0) << "seconds";
    EXPECT_TRUE(canDo(*position, "Increase")) << "a screen reader can move it";
    ASSERT_TRUE(press("Pause")) << error;
    EXPECT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    ASSERT_TRUE(waitUntil([&] { return showing(tree(), "Play") != nullptr; }, 20s))
        << "the button now plays";
    ASSERT_TRUE(press("Close")) << error;
    ASSERT_TRUE(waitUntil([&] { return !player.isPresented(); }));

    // The share sheet's entries are buttons; its Cancel closes it.
    ASSERT_TRUE(waitUntil([&] { return showing(tree(), "Share") != nullptr; }, 20s));
    ASSERT_TRUE(press("Share")) << error;
    ASSERT_TRUE(waitUntil([&] {
        nodes = tree();
        return showing(nodes, "Cancel") != nullptr;
    }, 20s)) << describeShowing(nodes);
    for (const std::string name : {"Open with…", "Copy", "Show in folder", "Cancel"}) {
        const AccessibleNode *entry = showing(nodes, name);
        ASSERT_NE(entry, nullptr) << name << describeShowing(nodes);
        EXPECT_EQ(entry->role, "push button") << name;
        EXPECT_TRUE(canDo(*entry, "Press")) << name;
    }
    ASSERT_TRUE(press("Cancel")) << error;
    ASSERT_TRUE(waitUntil([&] { return !preview->shareSheet()->isPresented(); }));

    // Delete asks; the dialog's Delete deletes; the notice says so.
    ASSERT_TRUE(waitUntil([&] { return showing(tree(), "Delete") != nullptr; }, 20s));
    ASSERT_TRUE(press("Delete")) << error;
    ASSERT_TRUE(waitUntil([&] { return app.dialogs.isShown(); }, 20s));
    EXPECT_EQ(app.dialogs.title(), "Delete this item?");
    ASSERT_TRUE(doTopAccessibleAction(pid, "Delete", "Press", error)) << error;
    ASSERT_TRUE(waitUntil([&] { return !std::filesystem::exists(*video); }, 20s));
    ASSERT_TRUE(waitUntil(
        [&] {
            nodes = tree();
            return showing(nodes, "Deleted") && showing(nodes, photoName + ", 1 of 1");
        },
        20s))
        << describeShowing(nodes);
    EXPECT_EQ(showing(nodes, "Deleted")->role, "notification");
    ASSERT_NE(showing(nodes, "Undo"), nullptr) << describeShowing(nodes);
    EXPECT_TRUE(std::filesystem::exists(*photo));
}

} // namespace
