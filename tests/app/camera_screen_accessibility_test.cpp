// The camera screen as a screen reader meets it: the app's real window on a private display, its
// accessible tree read and worked through AT-SPI with pyatspi, as Orca does.
#include <QCoreApplication>
#include <QQuickWindow>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_scene.h"
#include "app/scene_delegate.h"
#include "camera_screen/camera_mode.h"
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

// How many files with `extension` the media store keeps.
std::size_t keptFiles(const char *extension)
{
    const std::filesystem::path store = paths::applicationSupportDir() + "/popop";
    std::error_code ec;
    if (!std::filesystem::is_directory(store, ec))
        return 0;
    return std::size_t(std::count_if(
        std::filesystem::directory_iterator(store), std::filesystem::directory_iterator(),
        [&](const auto &entry) { return entry.path().extension() == extension; }));
}

std::size_t photosKept()
{
    return keptFiles(".jpeg");
}
std::size_t videosKept()
{
    return keptFiles(".m4v");
}

// Every control a screen reader meets in `tree` can be told and worked: each showing button
// has a name and a Press action, each slider a name and a value. Returns what falls short.
std::string unnamedControls(const std::vector<AccessibleNode> &tree)
{
    std::string faults;
    for (const AccessibleNode &node : tree) {
        if (!node.has("showing"))
            continue;
        const bool button = node.role == "push button" || node.role == "toggle button";
        const bool slider = node.role == "slider";
        if ((button || slider) && node.name.empty())
            faults += "\n  a " + node.role + " without a name";
        if (button && !canPress(node))
            faults += "\n  " + node.role + " '" + node.name + "' cannot be pressed";
        if (slider && !node.value)
            faults += "\n  slider '" + node.name + "' has no value";
    }
    return faults;
}

// Connects the app's scene and sets `camera` to the camera screen it opens on; with
// `untilShutterWorks`, waits too until its engine runs and the shutter may be pressed.
void openCamera(AppScene &app, CameraViewController *&camera, bool untilShutterWorks)
{
    SceneDelegate &scene = *app.scene;
    ASSERT_TRUE(scene.connectScene());
    NavigationController &navigator = *scene.navigator();
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<CameraViewController *>(navigator.topScreen()); }));
    camera = qobject_cast<CameraViewController *>(navigator.topScreen());
    if (untilShutterWorks)
        ASSERT_TRUE(waitUntil([&] { return camera->captureExpPhotoButton()->isEnabled(); }, 20s));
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
    CameraViewController *camera = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCamera(app, camera, /*untilShutterWorks=*/true));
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

// A screen-reader user takes every kind of capture through the accessible actions alone, as
// Orca works the app: a timed long exposure with a snapshot, night, exposure video, square, photo
// after a self-timer, video. The self-timer's countdown is a status whose name, read from the tree,
// counts down, and whose changes are announced (name-change events) as it does.
TEST(CameraScreenAccessibilityTest, AScreenReaderUserTakesEveryKindOfCaptureAndHearsTheCountdown)
{
    if (!isRerunChild()) {
        rerunThisTestWithAccessibilityBus(300s);
        return;
    }
    TempHome home;
    AppScene app;
    CameraViewController *camera = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCamera(app, camera, /*untilShutterWorks=*/false));
    const qint64 pid = QCoreApplication::applicationPid();
    std::string error;
    const auto press = [&](const std::string &name) {
        return doAccessibleAction(pid, name, "Press", error);
    };
    // The mode is `mode`, its camera films and `shutter` may be pressed.
    const auto ready = [&](CameraMode mode, Button *shutter) {
        return waitUntil(
            [&] {
                return camera->cameraMode() == mode && camera->canChangeMode() &&
                       shutter->isEnabled() && !shutter->isHidden() &&
                       camera->prepareCameraView()->isHidden() &&
                       (isExposureMode(mode) ? camera->captureImageView()->imageSerial() > 0
                                             : camera->cameraView()->framesReceived() > 0);
            },
            30s);
    };
    const auto exposureFrames = [&](quint64 frames) {
        const quint64 start = camera->captureImageView()->imageSerial();
        return waitUntil(
            [&] { return camera->captureImageView()->imageSerial() >= start + frames; }, 20s);
    };

    // Long exposure, where the app opens, with an exposure time chosen in its row; a snapshot is
    // kept while it runs, and the shutter ends it early.
    ASSERT_TRUE(ready(CameraMode::longExp, camera->captureExpPhotoButton()));
    ASSERT_TRUE(press("Exposure time")) << error;
    ASSERT_TRUE(press("30s")) << error;
    ASSERT_TRUE(waitUntil([&] { return camera->expTimerSeconds() == 30.0; }));
    ASSERT_TRUE(press("Exposure time")) << error; // the row closes
    ASSERT_TRUE(press("Start a long exposure")) << error;
    ASSERT_TRUE(waitUntil([&] { return camera->isExpPhotoStart(); }));
    ASSERT_TRUE(exposureFrames(3));
    ASSERT_TRUE(press("Keep a snapshot now")) << error;
    ASSERT_TRUE(waitUntil([] { return photosKept() == 1; }, 20s)) << "snapshot";
    EXPECT_TRUE(camera->isExpPhotoStart()) << "the exposure runs on";
    ASSERT_TRUE(press("End the exposure")) << error;
    ASSERT_TRUE(waitUntil([] { return photosKept() == 2; }, 20s)) << "long exposure";
    ASSERT_TRUE(waitUntil([&] { return camera->captureState() == CameraViewController::Idle; }));
    ASSERT_TRUE(press("No exposure time")) << error;
    ASSERT_TRUE(waitUntil([&] { return camera->expTimerSeconds() == 0.0; }));

    // Night.
    ASSERT_TRUE(press("NIGHT")) << error;
    ASSERT_TRUE(ready(CameraMode::night, camera->captureExpPhotoButton()));
    ASSERT_TRUE(press("Start a night photo")) << error;
    ASSERT_TRUE(waitUntil([&] { return camera->isExpPhotoStart(); }));
    ASSERT_TRUE(exposureFrames(8));
    ASSERT_TRUE(press("End the night photo")) << error;
    ASSERT_TRUE(waitUntil([] { return photosKept() == 3; }, 30s)) << "night";

    // Exposure video: its running time is announced too.
    ASSERT_TRUE(press("EXP VIDEO")) << error;
    ASSERT_TRUE(ready(CameraMode::expVideo, camera->captureExpVideoButton()));
    ASSERT_TRUE(press("Record an exposure video")) << error;
    ASSERT_TRUE(waitUntil([&] { return camera->captureSeconds() >= 1; }, 20s))
        << "capture " << camera->captureState() << ", recording "
        << camera->captureExpVideoButton()->isSelected();
    std::optional<std::vector<AccessibleNode>> tree = readAccessibleTree(pid, error);
    ASSERT_TRUE(tree) << error;
    const auto status = [](const std::vector<AccessibleNode> &nodes) -> const AccessibleNode * {
        const auto found = std::find_if(nodes.begin(), nodes.end(), [](const AccessibleNode &n) {
            return n.role == "status bar" && n.has("showing");
        });
        return found == nodes.end() ? nullptr : &*found;
    };
    ASSERT_NE(status(*tree), nullptr) << describeShowing(*tree);
    EXPECT_EQ(status(*tree)->name.rfind("Recording, 00:00:", 0), 0u) << status(*tree)->name;
    ASSERT_TRUE(press("Stop recording")) << error;
    ASSERT_TRUE(waitUntil([] { return videosKept() == 1; }, 30s)) << "exposure video";

    // Square.
    ASSERT_TRUE(press("SQUARE")) << error;
    ASSERT_TRUE(ready(CameraMode::square, camera->capturePhotoButton()));
    ASSERT_TRUE(press("Take a photo")) << error;
    ASSERT_TRUE(waitUntil([] { return photosKept() == 4; }, 20s)) << "square";

    // Photo after a 10-second self-timer, chosen in the self-timer's row.
    ASSERT_TRUE(press("PHOTO")) << error;
    ASSERT_TRUE(ready(CameraMode::photo, camera->capturePhotoButton()));
    ASSERT_TRUE(press("Self-timer")) << error;
    ASSERT_TRUE(waitUntil([&] { return camera->openPanel() == CameraViewController::SelfTimer; }));
    ASSERT_TRUE(press("10s")) << error;
    ASSERT_TRUE(waitUntil([&] { return camera->timerSeconds() == 10.0; }));
    tree = readAccessibleTree(pid, error);
    ASSERT_TRUE(tree) << error;
    const AccessibleNode *timer = named(*tree, "Self-timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->description, "10s") << "the chosen time is said after the name";
    const AccessibleNode *ten = named(*tree, "10s");
    ASSERT_NE(ten, nullptr);
    EXPECT_TRUE(ten->has("checked")) << "the chosen duration";
    ASSERT_TRUE(press("Take a photo")) << error;
    ASSERT_TRUE(
        waitUntil([&] { return camera->captureState() == CameraViewController::Countdown; }));
    tree = readAccessibleTree(pid, error);
    ASSERT_TRUE(tree) << error;
    ASSERT_NE(status(*tree), nullptr) << describeShowing(*tree);
    EXPECT_EQ(status(*tree)->name.rfind("Photo in ", 0), 0u) << status(*tree)->name;
    const std::optional<std::vector<AccessibleNode>> changes =
        watchAccessibleNames(pid, 3500ms, error);
    ASSERT_TRUE(changes) << error;
    std::vector<std::string> announced;
    for (const AccessibleNode &change : *changes) {
        if (change.role == "status bar")
            announced.push_back(change.name);
    }
    ASSERT_GE(announced.size(), 2u) << "a name change each second of the countdown";
    for (std::size_t i = 0; i < announced.size(); ++i) {
        EXPECT_EQ(announced[i].rfind("Photo in ", 0), 0u) << announced[i];
        if (i > 0) {
            EXPECT_NE(announced[i], announced[i - 1]) << "each change says a new time";
        }
    }
    ASSERT_TRUE(waitUntil([] { return photosKept() == 5; }, 30s)) << "photo after the self-timer";

    // Video.
    ASSERT_TRUE(press("VIDEO")) << error;
    ASSERT_TRUE(ready(CameraMode::video, camera->captureVideoButton()));
    ASSERT_TRUE(press("Record a video")) << error;
    ASSERT_TRUE(waitUntil([&] { return camera->captureSeconds() >= 1; }, 20s));
    ASSERT_TRUE(press("Stop recording")) << error;
    ASSERT_TRUE(waitUntil([] { return videosKept() == 2; }, 30s)) << "video";
}

// Every control of both faces says what it is and can be worked: the portrait face in a phone-
// shaped window, the dual face's landscape set in a wide one, with their sliders' values, the
// help and the settings gear.
TEST(CameraScreenAccessibilityTest, EveryControlOfBothFacesHasANameARoleAndAnAction)
{
    if (!isRerunChild()) {
        rerunThisTestWithAccessibilityBus(180s);
        return;
    }
    TempHome home;
    AppScene app;
    CameraViewController *camera = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCamera(app, camera, /*untilShutterWorks=*/true));
    const qint64 pid = QCoreApplication::applicationPid();
    std::string error;

    struct Face {
        QSize window;
        std::vector<std::string> controls; // named controls that must show
    };
    const Face faces[] = {
        {{400, 711},
         {"Exposure time", "Help", "Settings", "Reset the sliders", "Colour", "Threshold",
          "Your photos and videos", "Start a long exposure", "Switch camera", "LONG EXP"}},
        {{1200, 700},
         {"Exposure time", "Help", "Settings", "Reset the sliders", "Colour", "Threshold",
          "Your photos and videos", "Start a long exposure", "Switch camera", "NIGHT"}},
    };
    for (const Face &face : faces) {
        SCOPED_TRACE(face.window.width());
        app.scene->window()->resize(face.window);
        ASSERT_TRUE(waitUntil([&] { return app.scene->window()->size() == face.window; }));
        std::optional<std::vector<AccessibleNode>> tree = readAccessibleTree(pid, error);
        ASSERT_TRUE(tree) << error;
        EXPECT_EQ(unnamedControls(*tree), "");
        for (const std::string &name : face.controls)
            EXPECT_NE(named(*tree, name), nullptr)
                << "no '" << name << "' among" << describeShowing(*tree);
        const AccessibleNode *threshold = named(*tree, "Threshold");
        ASSERT_NE(threshold, nullptr);
        EXPECT_EQ(threshold->value, 1.5) << "the slider's value";
        EXPECT_FALSE(threshold->description.empty()) << "and its value as shown";

        // The help opens, read line by line, and closes again.
        ASSERT_TRUE(doAccessibleAction(pid, "Help", "Press", error)) << error;
        ASSERT_TRUE(waitUntil([&] { return !camera->howToUseView()->isHidden(); }));
        tree = readAccessibleTree(pid, error);
        ASSERT_TRUE(tree) << error;
        EXPECT_NE(named(*tree, "How to use Nocterra"), nullptr) << describeShowing(*tree);
        EXPECT_NE(named(*tree, "SQUARE: The same photo, cropped square."), nullptr);
        ASSERT_TRUE(doAccessibleAction(pid, "Close the help", "Press", error)) << error;
        ASSERT_TRUE(waitUntil([&] { return camera->howToUseView()->isHidden(); }));
    }
}

} // namespace
