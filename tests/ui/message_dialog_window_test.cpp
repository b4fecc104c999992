// The app's dialog from the keyboard: the app's real window on a private X display, a question
// asked through the dialog presenter, answered with real key events.
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_presenter.h"
#include "support/event_loop.h"
#include "ui/app_window_test.h"
#include "ui/window_driver.h"

namespace {

class MessageDialogWindowTest : public GalleryButtonWindowTest {
protected:
    // Asks a question of two buttons and waits until its proposed button has the keyboard; the
    // answer lands in `answers`.
    ::testing::AssertionResult ask()
    {
        const AlertPresenter::Alert question{
            "Delete this photo?", "It goes from the gallery.", {"Keep", "Delete"}, ""};
        app->dialogs.ask(question, [answers = answers](std::optional<int> button) {
            answers->push_back(button);
        });
        if (!driver->waitForReachable("dialogButton1", kTimeout))
            return ::testing::AssertionFailure() << "the dialog does not show";
        if (!waitUntil([&] { return focusedName() == "dialogButton1"; }, kTimeout))
            return ::testing::AssertionFailure() << "the focus is on '" << focusedName() << "'";
        return ::testing::AssertionSuccess();
    }
    std::string focusedName() const
    {
        const QQuickItem *item = app->window().activeFocusItem();
        return item ? item->objectName().toStdString() : std::string();
    }

    // Shared with the questions' callbacks, which the presenter may call as the window goes.
    std::shared_ptr<std::vector<std::optional<int>>> answers =
        std::make_shared<std::vector<std::optional<int>>>();
};

} // namespace

// The proposed button has the focus as the dialog opens; Tab goes round its two buttons only;
// Return and Space press the focused one; Escape and Alt+Left close it without a choice, and go
// no further back (the camera screen stays, the gallery is not opened).
TEST_F(MessageDialogWindowTest, TheKeyboardAnswersOrDismissesTheDialog)
{
    ASSERT_TRUE(ask());
    ASSERT_TRUE(driver->key(Qt::Key_Tab));
    EXPECT_EQ(focusedName(), "dialogButton0");
    ASSERT_TRUE(driver->key(Qt::Key_Tab));
    EXPECT_EQ(focusedName(), "dialogButton1") << "round the dialog's buttons, nothing behind";
    ASSERT_TRUE(driver->key(Qt::Key_Backtab));
    ASSERT_TRUE(driver->key(Qt::Key_Return));
    ASSERT_TRUE(waitUntil([&] { return answers->size() == 1; }));
    EXPECT_EQ((*answers)[0], 0) << "Keep, the focused one";

    ASSERT_TRUE(ask());
    ASSERT_TRUE(driver->key(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return answers->size() == 2; }));
    EXPECT_EQ((*answers)[1], 1);

    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier},
                                         std::pair{Qt::Key_Left, Qt::AltModifier}}) {
        const std::size_t before = answers->size();
        ASSERT_TRUE(ask());
        ASSERT_TRUE(driver->key(key, Qt::KeyboardModifiers(modifiers)));
        ASSERT_TRUE(waitUntil([&] { return answers->size() == before + 1; })) << key;
        EXPECT_EQ(answers->back(), std::nullopt) << key << ": no choice";
        EXPECT_FALSE(app->dialogs.isShown());
    }
    waitForFrames(2);
    EXPECT_TRUE(waitForStack({"root"}));
    EXPECT_TRUE(driver->waitForReachable("galleryButton", kTimeout));
}
