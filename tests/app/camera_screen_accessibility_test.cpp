// The camera screen as a screen reader meets it: the app's real window on a private display, its
// accessible tree read and worked through AT-SPI with pyatspi, as Orca does.
#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_scene.h"
#include "app/scene_delegate.h"
#include "camera_screen/camera_view_controller.h"
#include "platform/paths.h"
#include "support/accessibility_bus.h"
#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/temp_home.h"
#include "ui/button.h"
#include "ui/navigation_controller.h"

namespace {

using namespace std::chrono_literals;

// The first showing node named `name` in `tree`; null when there is none.
const AccessibleNode *named(const std::vector<AccessibleNode> &tree, const std::string &name)
{
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const AccessibleNode &node) {
        return node.name == name && node.has("showing");
    });
    return found == tree.end() ? nullptr : &*found;
}

bool canPress(const AccessibleNode &node)
{
    return std::find(node.actions.begin(), node.actions.end(), "Press") != node.actions.end();
}

std::size_t photosKept()
{
    const std::filesystem::path store = paths::applicationSupportDir() + "/popop";
    std::error_code ec;
    if (!std::filesystem::is_directory(store, ec))
        return 0;
    return std::size_t(std::count_if(
        std::filesystem::directory_iterator(store), std::filesystem::directory_iterator(),
        [](const auto &entry) { return entry.path().extension() == ".jpeg"; }));
}

// The mode strip's six modes are buttons a screen reader can press, the current one checked;
// the sliders have names; pressing PHOTO and then the shutter through AT-SPI keeps a photograph.
TEST(CameraScreenAccessibilityTest, ModesTheShutterAndTheSlidersCanBeWorkedByAScreenReader)
{
    if (!isRerunChild()) {
        rerunThisTestWithAccessibilityBus(180s);
        return;
    }
    TempHome home;
    AppScene app;
    SceneDelegate &scene = *app.scene;
    ASSERT_TRUE(scene.connectScene());
    NavigationController &navigator = *scene.navigator();
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<CameraViewController *>(navigator.topScreen()); }));
    auto *camera = qobject_cast<CameraViewController *>(navigator.topScreen());
    ASSERT_TRUE(waitUntil([&] { return camera->captureExpPhotoButton()->isEnabled(); }, 20s));
    const qint64 pid = QCoreApplication::applicationPid();

    std::string error;
    std::optional<std::vector<AccessibleNode>> tree = readAccessibleTree(pid, error);
    ASSERT_TRUE(tree) << error;
    for (const std::string name : {"VIDEO", "PHOTO", "SQUARE", "LONG EXP", "EXP VIDEO", "NIGHT"}) {
        const AccessibleNode *node = named(*tree, name);
        ASSERT_NE(node, nullptr) << "no mode '" << name << "' among" << describeShowing(*tree);
        EXPECT_EQ(node->role, "push button") << name;
        EXPECT_TRUE(canPress(*node)) << name;
        EXPECT_EQ(node->has("checked"), name == "LONG EXP") << name;
    }
    for (const std::string name : {"Threshold", "Colour"}) {
        const AccessibleNode *node = named(*tree, name);
        ASSERT_NE(node, nullptr) << "no slider '" << name << "' among" << describeShowing(*tree);
        EXPECT_EQ(node->role, "slider") << name;
    }
    const AccessibleNode *shutter = named(*tree, "Start a long exposure");
    ASSERT_NE(shutter, nullptr) << describeShowing(*tree);
    EXPECT_TRUE(canPress(*shutter));

    ASSERT_TRUE(doAccessibleAction(pid, "PHOTO", "Press", error)) << error;
    ASSERT_TRUE(waitUntil(
        [&] {
            return camera->cameraMode() == CameraMode::photo && camera->canChangeMode() &&
                   camera->capturePhotoButton()->isEnabled() &&
                   camera->cameraView()->framesReceived() > 0;
        },
        20s));
    ASSERT_TRUE(doAccessibleAction(pid, "Take a photo", "Press", error)) << error;
    EXPECT_TRUE(waitUntil([] { return photosKept() == 1; }, 20s));
}

} // namespace
