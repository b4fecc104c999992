// The settings screen as a screen reader meets it: the app's real window on a private display,
// its accessible tree read and worked through AT-SPI with pyatspi, as Orca does.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/app_scene.h"
#include "app/scene_delegate.h"
#include "capture/camera_choice.h"
#include "capture/camera_source.h"
#include "capture/camera_sources.h"
#include "mediaio/photo_library.h"
#include "platform/user_defaults.h"
#include "settings/app_settings.h"
#include "settings/settings_view_controller.h"
#include "support/accessibility_bus.h"
#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/temp_home.h"
#include "ui/navigation_controller.h"

namespace {

using namespace std::chrono_literals;
using Status = PhotoLibrary::AuthorizationStatus;

// Fills in a camera of the PipeWire kind. The test meets both strings again: the description is
// the name its radio button is looked up by in the tree, the id is what tells which camera is
// chosen.
CameraInfo camera(const std::string &id, const std::string &description)
{
    CameraInfo info;
    info.kind = CameraInfo::Kind::PipeWire;
    info.id = id;
    info.description = description;
    return info;
}

// The first node named `name` in `tree`; null when there is none.
const AccessibleNode *named(const std::vector<AccessibleNode> &tree, const std::string &name)
{
    // Unlike a search for what is showing, this one ignores the node's states, so callers check
    // "showing" themselves. The pointer returned points into `tree` and lasts only as long as that
    // vector is left unchanged.
    const auto found = std::find_if(tree.begin(), tree.end(),
                                    [&](const AccessibleNode &node) { return node.name == name; });
    return found == tree.end() ? nullptr : &*found;
}

// Every control of the settings screen has a name, a role and an action a screen reader can
// call, and shows its state; a switch toggled and a camera chosen through AT-SPI change the
// settings (kept in the user defaults) and the state the screen reader reads next.
TEST(SettingsScreenAccessibilityTest, EveryControlHasANameARoleAndAnActionThatWorks)
{
    // The first process only starts the child and returns; everything below runs in the child,
    // which has the accessibility bus.
    if (!isRerunChild()) {
        rerunThisTestWithAccessibilityBus(180s);
        return;
    }
    TempHome home;
    // Refused before the screen opens, so that pressing the library switch later has a refusal to
    // turn into an authorization.
    PhotoLibrary::shared().setAuthorizationStatus(Status::denied);
    // Two cameras to choose from; what is filmed stays the demo scene.
    CameraChoice::Platform platform;
    platform.listCameras = [] {
        return std::vector{camera("back", "Back Camera"), camera("usb", "USB Webcam")};
    };
    // Both arguments are ignored, so choosing "USB Webcam" changes the choice without opening a
    // device of that name.
    platform.makeCameraSource = [](const CameraInfo &, const CameraInfo &) {
        return makeSyntheticCameraSource();
    };
    platform.makeDemoSource = [] {
        return makeSyntheticCameraSource();
    };
    // Declared before `app`, and so destroyed after it: the collaborators get a bare pointer to
    // this object.
    CameraChoice choice(std::move(platform));
    AppScene app([&](CameraViewController::Collaborators &collaborators) {
        collaborators.cameraChoice = &choice;
    });
    SceneDelegate &scene = *app.scene;
    ASSERT_TRUE(scene.connectScene());
    NavigationController &navigator = *scene.navigator();
    scene.openSettings();
    // The stack must be at rest with the settings on top before the top screen is cast and the
    // tree is read.
    ASSERT_TRUE(waitUntil([&] {
        return !navigator.isTransitioning() && navigator.identifiers().endsWith("settings");
    }));
    auto *settings = qobject_cast<SettingsViewController *>(navigator.topScreen());
    ASSERT_NE(settings, nullptr);
    const qint64 pid = QCoreApplication::applicationPid();

    std::string error;
    std::optional<std::vector<AccessibleNode>> tree = readAccessibleTree(pid, error);
    ASSERT_TRUE(tree) << error;

    // Pairs a button of the app's own model with the role its node must have, so that name and
    // state are compared with the model and not with fixed texts.
    struct Control {
        Button *model;
        const char *role;
    };
    std::vector<Control> controls{{settings->libraryButton(), "check box"},
                                  {settings->nightCopyButton(), "check box"},
                                  {settings->shutterSoundButton(), "check box"},
                                  {settings->gridButton(), "check box"}};
    for (Button *button : settings->cameraButtons())
        controls.push_back({button, "radio button"});
    // 4 switches + 2 listed cameras + 1 demo scene = 7; a control missing from the model would
    // otherwise go unnoticed by the loop.
    ASSERT_EQ(controls.size(), 7u) << "four switches, two cameras and the demo scene";
    for (const Control &control : controls) {
        const std::string name = control.model->title().toStdString();
        const AccessibleNode *node = named(*tree, name);
        ASSERT_NE(node, nullptr) << "no node '" << name << "' among" << describeShowing(*tree);
        EXPECT_EQ(node->role, control.role) << name;
        EXPECT_TRUE(node->has("showing")) << name;
        // Compared in both directions: a control that is off but reads as checked fails too.
        EXPECT_EQ(node->has("checked"), control.model->isSelected()) << name;
        EXPECT_NE(std::find(node->actions.begin(), node->actions.end(), "Press"),
                  node->actions.end())
            << name << " cannot be pressed";
    }
    const AccessibleNode *back = named(*tree, "Back");
    ASSERT_NE(back, nullptr) << describeShowing(*tree);
    EXPECT_EQ(back->role, "push button");
    // Contained, not equal: the node's name may hold more than the text itself.
    for (const QString &text : {settings->versionText(), settings->licenceText()})
        EXPECT_TRUE(std::any_of(tree->begin(), tree->end(),
                                [&](const AccessibleNode &node) {
                                    return QString::fromStdString(node.name).contains(text);
                                }))
            << "the screen reader reads " << text.toStdString();

    // Pressed as a screen reader's user presses them.
    const std::string grid = settings->gridButton()->title().toStdString();
    const std::string library = settings->libraryButton()->title().toStdString();
    const std::string usb = "USB Webcam";
    for (const std::string &name : {grid, library, usb})
        ASSERT_TRUE(doAccessibleAction(pid, name, "Press", error)) << name << ": " << error;
    // The current camera is tested before its id is read, since there may be none while the wait
    // polls.
    EXPECT_TRUE(waitUntil([&] {
        return AppSettings::shared().gridOverlay() && choice.current() &&
               choice.current()->id == "usb";
    }));
    // Read from the user defaults as the stored string, so a change held only in the settings
    // object would not pass.
    EXPECT_EQ(UserDefaults::standard().stringForKey(AppSettings::kGridOverlayKey), "true");
    EXPECT_EQ(PhotoLibrary::shared().authorizationStatus(), Status::authorized)
        << "a refusal is no longer final";
    // The tree is a snapshot, so new states need a new read. The assignment replaces the old
    // nodes: `back` and other pointers into them must not be used from here on.
    tree = readAccessibleTree(pid, error);
    ASSERT_TRUE(tree) << error;
    for (const std::string &name : {grid, library, usb}) {
        const AccessibleNode *node = named(*tree, name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_TRUE(node->has("checked")) << name << " reads as on";
    }
    // The cameras exclude one another: with the USB one chosen, this one must read as unchecked.
    ASSERT_NE(named(*tree, "Back Camera"), nullptr);
    EXPECT_FALSE(named(*tree, "Back Camera")->has("checked"));

    ASSERT_TRUE(doAccessibleAction(pid, "Back", "Press", error)) << error;
    EXPECT_TRUE(waitUntil([&] {
        return !navigator.isTransitioning() && navigator.identifiers() == QStringList{"root"};
    }));
    // Lets the library's outstanding work end while the temporary home and the app still exist.
    PhotoLibrary::shared().waitUntilIdle();
}

} // namespace
