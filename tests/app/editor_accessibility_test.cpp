// The photo editor and its crop screen as a screen reader meets them: the app's real window on a
// private display, its accessible tree read and worked through AT-SPI with pyatspi, as Orca does:
// a photograph opened from the preview, an adjustment chosen and lowered, a corner moved in, a
// square chosen, Done, Save, all through accessible actions.
#include <QCoreApplication>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include "app/app_scene.h"
#include "app/scene_delegate.h"
#include "camera_screen/camera_view_controller.h"
#include "editor/edit_view_controller.h"
#include "gallery/preview_view_controller.h"
#include "media/file_controller.h"
#include "mediaio/photo_library.h"
#include "support/accessibility_bus.h"
#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/sample_media.h"
#include "support/temp_home.h"
#include "ui/navigation_controller.h"

namespace {

using namespace std::chrono_literals;

// The first showing node named `name` with the role `role` in `tree`; null when there is none.
const AccessibleNode *showing(const std::vector<AccessibleNode> &tree, const std::string &name,
                              const std::string &role)
{
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const AccessibleNode &node) {
        return node.name == name && node.role == role && node.has("showing");
    });
    return found == tree.end() ? nullptr : &*found;
}

bool hasAction(const AccessibleNode &node, const std::string &action)
{
    return std::find(node.actions.begin(), node.actions.end(), action) != node.actions.end();
}

class EditorAccessibilityTest : public ::testing::Test {
protected:
    // The tree now; fails the test when it cannot be read.
    std::vector<AccessibleNode> tree()
    {
        std::string error;
        std::optional<std::vector<AccessibleNode>> read = readAccessibleTree(pid, error);
        EXPECT_TRUE(read) << error;
        return read.value_or(std::vector<AccessibleNode>{});
    }
    ::testing::AssertionResult act(const std::string &name, const std::string &action)
    {
        std::string error;
        if (doAccessibleAction(pid, name, action, error))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << action << " '" << name << "': " << error;
    }

    const qint64 pid = QCoreApplication::applicationPid();
};

const char *const kAdjustments[] = {"Brightness", "Contrast", "Saturation", "Hue"};
const char *const kHandles[] = {"Top left corner", "Top right corner", "Bottom left corner",
                                "Bottom right corner", "Top edge", "Bottom edge",
                                "Left edge", "Right edge"};

// The adjustments are check boxes, only the chosen one checked; the slider is named after it and
// reads its value; Decrease lowers it. The crop screen's eight grips are sliders that Decrease
// moves in, its shapes are check boxes (the one the rectangle has checked), its buttons are
// pressed as buttons; the editor's own controls are gone meanwhile.
// Save keeps the adjusted, cropped photograph as a new one and returns to the preview.
TEST_F(EditorAccessibilityTest, APhotographIsAdjustedCroppedAndSavedThroughTheScreenReader)
{
    if (!isRerunChild()) {
        rerunThisTestWithAccessibilityBus(240s);
        return;
    }
    TempHome home;
    PhotoLibrary::shared().setAuthorizationStatus(PhotoLibrary::AuthorizationStatus::denied);
    AppScene app;
    ASSERT_TRUE(FileController::shared()
                    .savePhoto(sample::jpeg(cv::Mat(600, 800, CV_8UC3, cv::Scalar(40, 90, 200))))
                    .has_value());
    SceneDelegate &scene = *app.scene;
    ASSERT_TRUE(scene.connectScene());
    NavigationController &navigator = *scene.navigator();
    const auto settledOn = [&](const QString &identifier) {
        return waitUntil([&] {
            return !navigator.isTransitioning() && navigator.identifiers().endsWith(identifier);
        }, 20s);
    };

    // The camera screen's own controls are its test's business: the preview opens as its
    // gallery button opens it.
    scene.cameraScreen()->photoBrowserAction();
    ASSERT_TRUE(settledOn("preview")) << navigator.identifiers().join(", ").toStdString();
    ASSERT_TRUE(act("Edit", "Press"));
    ASSERT_TRUE(settledOn("EditVC"));
    auto *editor = qobject_cast<EditViewController *>(navigator.topScreen());
    ASSERT_NE(editor, nullptr);

    std::vector<AccessibleNode> nodes = tree();
    for (const char *name : kAdjustments) {
        const AccessibleNode *button = showing(nodes, name, "check box");
        ASSERT_NE(button, nullptr) << name << describeShowing(nodes);
        EXPECT_TRUE(hasAction(*button, "Press")) << name;
        EXPECT_EQ(button->has("checked"), std::string(name) == "Brightness") << name;
    }
    for (const char *name : {"Back without saving", "Crop and turn", "Save"})
        EXPECT_NE(showing(nodes, name, "push button"), nullptr) << name << describeShowing(nodes);
    const AccessibleNode *slider = showing(nodes, "Brightness", "slider");
    ASSERT_NE(slider, nullptr) << describeShowing(nodes);
    EXPECT_EQ(slider->value, 0.0);

    // Less colour: Saturation chosen, then lowered four steps of a 40th of 0 to 2.
    ASSERT_TRUE(act("Saturation", "Press"));
    ASSERT_TRUE(waitUntil([&] { return editor->filterType() == FilterType::Saturation; }));
    nodes = tree();
    EXPECT_TRUE(showing(nodes, "Saturation", "check box")->has("checked"));
    EXPECT_FALSE(showing(nodes, "Brightness", "check box")->has("checked"));
    slider = showing(nodes, "Saturation", "slider");
    ASSERT_NE(slider, nullptr) << describeShowing(nodes);
    EXPECT_EQ(slider->value, 1.0);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(act("Saturation", "Decrease"));
    ASSERT_TRUE(waitUntil([&] { return std::abs(editor->filterParameters()[2] - 0.8) < 1e-6; }))
        << editor->filterParameters()[2];
    nodes = tree();
    ASSERT_NE(showing(nodes, "Saturation", "slider"), nullptr);
    EXPECT_NEAR(showing(nodes, "Saturation", "slider")->value.value_or(-1), 0.8, 1e-6);

    // The crop screen: its grips and buttons, nothing of the editor behind it.
    ASSERT_TRUE(act("Crop and turn", "Press"));
    ASSERT_TRUE(waitUntil([&] { return editor->cropViewController() != nullptr; }, 20s));
    CropViewController &crop = *editor->cropViewController();
    nodes = tree();
    for (const char *name : kHandles) {
        const AccessibleNode *handle = showing(nodes, name, "slider");
        ASSERT_NE(handle, nullptr) << name << describeShowing(nodes);
        EXPECT_TRUE(hasAction(*handle, "Increase") && hasAction(*handle, "Decrease")) << name;
        EXPECT_EQ(handle->value, 100.0) << name << ": the whole picture kept";
    }
    for (const char *name : {"Cancel", "Turn left", "Turn right", "Done"})
        EXPECT_NE(showing(nodes, name, "push button"), nullptr) << name << describeShowing(nodes);
    for (const char *name : {"Original", "Square", "4:3", "16:9"}) {
        const AccessibleNode *shape = showing(nodes, name, "check box");
        ASSERT_NE(shape, nullptr) << name << describeShowing(nodes);
        EXPECT_TRUE(hasAction(*shape, "Press")) << name;
        const bool fourThree = name == std::string("Original") || name == std::string("4:3");
        EXPECT_EQ(shape->has("checked"), fourThree) << name << ": the photograph is 4:3";
    }
    for (const char *name : {"Save", "Crop and turn", "Back without saving"})
        EXPECT_EQ(showing(nodes, name, "push button"), nullptr) << name << " shows under the crop";

    const QSize whole = crop.pictureSize();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(act("Top left corner", "Decrease"));
    EXPECT_EQ(crop.cropRect(), QRectF(5 * (whole.width() / 100), 5 * (whole.height() / 100),
                                      whole.width() - 5 * (whole.width() / 100),
                                      whole.height() - 5 * (whole.height() / 100)));
    nodes = tree();
    ASSERT_NE(showing(nodes, "Top left corner", "slider"), nullptr);
    EXPECT_LT(showing(nodes, "Top left corner", "slider")->value.value_or(100), 100.0);
    ASSERT_TRUE(act("Square", "Press"));
    const QRectF kept = crop.cropRect();
    EXPECT_EQ(kept.width(), kept.height());
    nodes = tree();
    ASSERT_NE(showing(nodes, "Square", "check box"), nullptr);
    EXPECT_TRUE(showing(nodes, "Square", "check box")->has("checked"));

    ASSERT_TRUE(act("Done", "Press"));
    ASSERT_TRUE(waitUntil([&] { return editor->cropViewController() == nullptr; }));
    ASSERT_TRUE(editor->image());
    EXPECT_EQ(editor->image()->size(), cv::Size(int(kept.width()), int(kept.height())));

    ASSERT_TRUE(act("Save", "Press"));
    ASSERT_TRUE(settledOn("preview"));
    const std::vector<std::string> files = FileController::shared().allMediaFiles();
    ASSERT_EQ(files.size(), 2u);
    const cv::Mat saved = cv::imread(files[0]);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.cols, int(kept.width()));
    EXPECT_EQ(saved.rows, int(kept.height()));
    PhotoLibrary::shared().waitUntilIdle();
}

} // namespace
