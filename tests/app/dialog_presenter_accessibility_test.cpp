// The app's dialog as a screen reader meets it: the app's real window on a private display, its
// accessible tree read and worked through AT-SPI with pyatspi, as Orca does.
#include <QCoreApplication>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_scene.h"
#include "app/dialog_presenter.h"
#include "app/scene_delegate.h"
#include "support/accessibility_bus.h"
#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;

// A question reads as a dialog named by its title, with its message as text and its buttons as
// push buttons inside; pressing one answers it, and the dialog leaves the tree.
TEST(DialogPresenterAccessibilityTest, AQuestionReadsAsADialogWithItsTextAndButtons)
{
    if (!isRerunChild()) {
        rerunThisTestWithAccessibilityBus(180s);
        return;
    }
    TempHome home;
    AppScene app;
    ASSERT_TRUE(app.scene->connectScene());
    std::vector<std::optional<int>> answers;
    app.dialogs.ask({"Delete this photo?", "It goes from the gallery.", {"Keep", "Delete"}, ""},
                    [&](std::optional<int> button) { answers.push_back(button); });
    const qint64 pid = QCoreApplication::applicationPid();

    std::string error;
    std::optional<std::vector<AccessibleNode>> tree = readAccessibleTree(pid, error);
    ASSERT_TRUE(tree) << error;
    const auto find = [&](const std::string &name, const std::string &role) {
        const auto found = std::find_if(tree->begin(), tree->end(), [&](const AccessibleNode &n) {
            return n.name == name && n.role == role && n.has("showing");
        });
        return found == tree->end() ? nullptr : &*found;
    };
    EXPECT_NE(find("Delete this photo?", "dialog"), nullptr) << describeShowing(*tree);
    EXPECT_NE(find("It goes from the gallery.", "label"), nullptr) << describeShowing(*tree);
    for (const char *button : {"Keep", "Delete"})
        EXPECT_NE(find(button, "push button"), nullptr) << button << describeShowing(*tree);

    ASSERT_TRUE(doAccessibleAction(pid, "Keep", "Press", error)) << error;
    ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, (std::vector<std::optional<int>>{0}));
    ASSERT_TRUE(waitUntil([&] {
        tree = readAccessibleTree(pid, error);
        return tree && !find("Delete this photo?", "dialog");
    }, 20s)) << "the dialog still shows";
}

} // namespace
